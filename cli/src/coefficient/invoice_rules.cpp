/*
 * Maps raw NF-e codes to enums, then decides whether an invoice enters the sums and what one line
 * of it is. The code functions come first, since both decisions compare enum values. Nothing is
 * kept between calls.
 */
#include "coefficient/invoice_rules.h"

namespace corvella::cli::coefficient {

Environment EnvironmentOfCode(int code) {
    return code == 1 || code == 2 ? static_cast<Environment>(code) : Environment::Unknown;
}

Purpose PurposeOfCode(int code) {
    return code >= 1 && code <= 4 ? static_cast<Purpose>(code) : Purpose::Unknown;
}

Destination DestinationOfCode(int code) {
    return code >= 1 && code <= 3 ? static_cast<Destination>(code) : Destination::Unknown;
}

InvoiceUse UseOfInvoice(const InvoiceFacts& invoice) {
    // The first failing test names the reason: an unauthorised return from the test environment
    // gives NotAuthorised, not Return.
    if (!invoice.authorised) return InvoiceUse::NotAuthorised;
    if (invoice.environment == Environment::Test) return InvoiceUse::TestEnvironment;
    if (invoice.purpose == Purpose::Return) return InvoiceUse::Return;
    if (invoice.purpose == Purpose::Adjustment || invoice.purpose == Purpose::Complementary)
        return InvoiceUse::Adjustment;
    if (!invoice.issued_by_company && !invoice.addressed_to_company) return InvoiceUse::OtherCompanies;
    return InvoiceUse::Counts;
}

LineRole RoleOfLine(bool issued_by_company, CfopUse cfop, Destination destination, Decimal quantity) {
    if (quantity <= Decimal()) return LineRole::NotUsed;
    // The CFOP is weighed only on the company's own invoices.
    if (!issued_by_company) return LineRole::Purchase;
    switch (cfop) {
        case CfopUse::ImportEntry:
            return LineRole::OwnImport;
        case CfopUse::InterstateSale:
            // A 6.102 line whose destination is Internal, Abroad or Unknown becomes InternalSale.
            return destination == Destination::Interstate ? LineRole::InterstateSale : LineRole::InternalSale;
        case CfopUse::InternalSale:
            return LineRole::InternalSale;
        case CfopUse::NotUsed:
            break;
    }
    return LineRole::NotUsed;
}

}  // namespace corvella::cli::coefficient
