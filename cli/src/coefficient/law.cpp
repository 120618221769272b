/*
 * Computes the coefficient's building blocks: origin shares, CFOP uses, the import content with
 * its band, and line values net of discount and taxes. ImportContent is the one division;
 * ExpectedCoefficient rounds it and CoefficientAgrees tests a written coefficient against it.
 * Arithmetic that does not fit comes back as an empty optional, which callers must check before
 * use.
 */
#include "coefficient/law.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace corvella::cli::coefficient {

namespace {

struct CfopRule {
    std::string_view first_digits;
    CfopUse use;
};

// No prefix here begins another, so at most one rule matches and their order is free.
constexpr CfopRule kCfopRules[] = {
    {"61", CfopUse::InterstateSale}, {"64", CfopUse::InterstateSale}, {"51", CfopUse::InternalSale},
    {"54", CfopUse::InternalSale},   {"3", CfopUse::ImportEntry},
};

}  // namespace

// Month 24319 gives "2026-08": 24319 / 12 is 2026, and the remainder 7 plus 1 is 8.
std::string MonthText(Month month) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d", YearOf(month), MonthNumberOf(month));
    return text;
}

std::optional<Decimal> ImportedShareOfOrigin(int origin) {
    switch (origin) {
        case 1:
        case 2:
        case 6:
        case 7:
        case 8:
            return Decimal::Units(1);
        case 3:
            return Decimal::Raw(Decimal::kScale / 2);
        case 0:
        case 4:
        case 5:
            return Decimal();
        default:
            return std::nullopt;
    }
}

CfopUse UseOfCfop(std::string_view cfop) {
    std::string digits;
    for (const char c : cfop)
        if (c != '.') digits += c;
    // Anything but four characters after the dots are dropped is NotUsed, so a bare "61" does not
    // pass as a sale.
    if (digits.size() != 4) return CfopUse::NotUsed;
    for (const CfopRule& rule : kCfopRules)
        if (std::string_view(digits).starts_with(rule.first_digits)) return rule.use;
    return CfopUse::NotUsed;
}

cycle::Band BandOfExact(Decimal coefficient) {
    if (coefficient <= Decimal::Units(cycle::kUpperLimitOf40Band)) return cycle::Band::UpTo40;
    if (coefficient <= Decimal::Units(cycle::kUpperLimitOf70Band)) return cycle::Band::Above40UpTo70;
    return cycle::Band::Above70;
}

std::optional<Decimal> ImportContent(Decimal imported_value, Decimal output_value) {
    if (output_value <= Decimal()) return std::nullopt;
    // Multiplying by 100 before dividing keeps digits that a quotient taken first would already
    // have lost.
    const auto hundredfold = imported_value.Times(Decimal::Units(100));
    if (!hundredfold) return std::nullopt;
    return hundredfold->DividedBy(output_value);
}

std::optional<Decimal> ExpectedCoefficient(Decimal output_value, Decimal imported_value) {
    const auto content = ImportContent(imported_value, output_value);
    if (!content) return std::nullopt;
    return content->Rounded(2);
}

bool CoefficientAgrees(Decimal output_value, Decimal imported_value, Decimal coefficient) {
    const auto expected = ExpectedCoefficient(output_value, imported_value);
    if (!expected) return true;  // nothing to hold it against (a warning of its own)
    const Decimal cent = Decimal::Raw(Decimal::kScale / 100);
    const auto difference = coefficient.Minus(*expected);
    // A difference that does not fit is no verdict here; the wider test below decides.
    if (difference && *difference <= cent && *difference >= Decimal() - cent) return true;
    // The values as they may have been before their rounding to two
    // decimals: half a cent either way, and so the coefficient too.
    const Decimal half_cent = Decimal::Raw(Decimal::kScale / 200);
    const auto lowest_output = output_value.Minus(half_cent);
    const auto highest_output = output_value.Plus(half_cent);
    const auto lowest_imported = imported_value.Minus(half_cent);
    const auto highest_imported = imported_value.Plus(half_cent);
    if (!lowest_output || !highest_output || !lowest_imported || !highest_imported) return false;
    // Output 0.10 and imported 0.05 give 50.00, but the exact values may lie between 0.045 / 0.105
    // (42.86) and 0.055 / 0.095 (57.89), so a written 45.00 agrees.
    const auto least = ImportContent(std::max(*lowest_imported, Decimal()), *highest_output);
    const auto most =
        *lowest_output > Decimal() ? ImportContent(*highest_imported, *lowest_output) : std::nullopt;
    const auto low_end = coefficient.Minus(half_cent);
    const auto high_end = coefficient.Plus(half_cent);
    if (!least || !low_end || !high_end) return false;
    // The coefficient's own half-cent range has to overlap least to most. Without a most, only the
    // lower end is tested.
    return *high_end >= *least && (!most || *low_end <= *most);
}

std::optional<Decimal> ValueWithoutTaxes(const PurchaseLine& line, const OpenPoints& open) {
    try {
        Decimal value = line.product;
        // Product 100, discount 10, ICMS 18 and FCP 2 give 70 by default; freight of 5 makes it 75
        // when counted. These operators throw on overflow, and the catch turns that into an empty
        // result.
        if (open.discount_comes_off) value = value - line.discount;
        value = value - line.icms;
        if (open.fcp_comes_off) value = value - line.fcp;
        if (open.count_freight) value += line.freight;
        if (open.count_insurance) value += line.insurance;
        if (open.count_other_charges) value += line.other;
        return value;
    } catch (const DecimalOverflow&) {
        return std::nullopt;
    }
}

std::optional<Decimal> SaleValue(const PurchaseLine& line, const OpenPoints& open) {
    return ValueWithoutTaxes(line, open);
}

std::optional<Decimal> TakenOff(const PurchaseLine& line) {
    const auto discount_and_icms = line.discount.Plus(line.icms);
    return discount_and_icms ? discount_and_icms->Plus(line.fcp) : std::nullopt;
}

}  // namespace corvella::cli::coefficient
