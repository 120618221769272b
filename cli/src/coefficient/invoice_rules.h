// Which invoices, and which of their lines, go into the coefficient's sums:
// the NF-e layout's codes by name, and the rules of Conv. ICMS 38/2013 on
// what the company sold, bought and imported. Pure functions of what an
// invoice says; the reader and the sums are elsewhere.
#pragma once

#include "coefficient/law.h"

namespace corvella::cli::coefficient {

// ide/tpAmb: where the invoice was issued.
enum class Environment { Unknown = 0, Production = 1, Test = 2 };
// ide/finNFe: what the invoice is for.
enum class Purpose { Unknown = 0, Normal = 1, Complementary = 2, Adjustment = 3, Return = 4 };
// ide/idDest: where the goods go.
enum class Destination { Unknown = 0, Internal = 1, Interstate = 2, Abroad = 3 };

// The codes as read (the leading digits of the element); a code the
// layout does not have is Unknown.
Environment EnvironmentOfCode(int code);
Purpose PurposeOfCode(int code);
Destination DestinationOfCode(int code);

// What an invoice is, as far as the rules below need.
struct InvoiceFacts {
    bool authorised;  // protNFe: cStat 100 or 150
    Environment environment;
    Purpose purpose;
    bool issued_by_company;     // emit/CNPJ is the company's
    bool addressed_to_company;  // dest/CNPJ is the company's
};

// Why an invoice is left out of the sums; Counts when it is not.
//   not authorised, or issued in the test environment: no tax document;
//   a return (finNFe 4) undoes a sale or a purchase, and a complementary
//   or adjustment invoice (2, 3) corrects values, not a sale of goods;
//   neither issued by the company nor to it: another company's file.
enum class InvoiceUse { Counts, NotAuthorised, TestEnvironment, Return, Adjustment, OtherCompanies };
InvoiceUse UseOfInvoice(const InvoiceFacts& invoice);

// What a line of an invoice that counts is to the coefficient (cl. 4ª):
//   the company's own import entry (CFOP 3.xxx): an input at its customs value;
//   the company's sale to another state (6.1xx, 6.4xx, idDest 2): the output value;
//   the company's sale within the state (5.1xx, 5.4xx, or an interstate
//     CFOP on an invoice that does not go to another state): the fallback;
//   an invoice issued to the company: a purchase, counted when the input
//     links tie the supplier's item to an input of the bill;
//   anything else the company issued (returns, transfers, remittances): nothing.
// A line without a quantity above zero counts for nothing.
enum class LineRole { OwnImport, InterstateSale, InternalSale, Purchase, NotUsed };
LineRole RoleOfLine(bool issued_by_company, CfopUse cfop, Destination destination, Decimal quantity);

}  // namespace corvella::cli::coefficient
