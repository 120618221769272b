// The rules of the import-content coefficient, each in one place with the
// rule it follows (docs/compute.md has them as a table):
//
//   Resolução do Senado Federal 13/2012 and Convênio ICMS 38/2013.
//
// Everything here is a pure function of what an invoice or the bill of
// materials says; the reading and the sums are elsewhere.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "coefficient/decimal.h"
#include "fci_cycle.h"

namespace corvella::cli::coefficient {

// A calendar month as one number (year x 12 + month - 1), so that months
// compare and count back by subtraction.
using Month = int;
constexpr Month MonthOf(int year, int month) { return year * 12 + (month - 1); }
constexpr int YearOf(Month month) { return month / 12; }
constexpr int MonthNumberOf(Month month) { return month % 12 + 1; }
// "2026-08"
std::string MonthText(Month month);

// Conv. ICMS 38/2013, cl. 5ª: the values per unit are the averages of the
// second month before the one the FCI is for (October's FCI uses August;
// September is not looked at).
inline constexpr int kMonthsBack = 2;
constexpr Month SourceMonth(Month fci_month) { return fci_month - kMonthsBack; }

// Conv. ICMS 38/2013, cl. 4ª, with the NF-e origin codes (Ajuste SINIEF
// 20/2012): how much of a domestic input's value counts as imported.
// 1, 2, 6, 7: foreign goods, all of it; 8: made here with CI above 70 %,
// all of it; 3: CI above 40 % up to 70 %, half; 0, 4, 5: none. Nothing for
// a code the table does not have.
std::optional<Decimal> ImportedShareOfOrigin(int origin);

// What a CFOP (fiscal operation code) means for the coefficient. One table
// (law.cpp), by the CFOP's first digits:
//   6.1xx, 6.4xx  a sale to another state: the output value (cl. 4ª)
//   5.1xx, 5.4xx  a sale within the state: the first fallback (cl. 5ª)
//   3.xxx         an entry from abroad: the company's own import (cl. 4ª)
// Every other CFOP (returns, transfers, remittances, ...) is not used.
enum class CfopUse { InterstateSale, InternalSale, ImportEntry, NotUsed };
CfopUse UseOfCfop(std::string_view cfop);  // "6102" or "6.102"

// Res. SF 13/2012, art. 1º: the band follows the exact coefficient, "above
// 40 %" and "above 70 %" (40.00 is in the first band, 40.004 in the second).
cycle::Band BandOfExact(Decimal coefficient);

// The file carries the coefficient with two decimals, rounded half up.
inline Decimal FileCoefficient(Decimal exact) { return exact.Rounded(2); }

// Conv. ICMS 38/2013, cl. 3ª: CI = imported value / output value x 100.
// Nothing when the output value is zero or the quotient does not fit.
std::optional<Decimal> ImportContent(Decimal imported_value, Decimal output_value);

// Whether a coefficient written in a file agrees with the file's output
// and imported values, each written with two decimals: it does when it is
// within 0.01 of imported / output x 100 rounded to two decimals, or when
// values that round to the two written give it (a coefficient computed from
// the exact values, as compute writes it, before they were rounded for the
// file). One rule for every command that checks a coefficient.
bool CoefficientAgrees(Decimal output_value, Decimal imported_value, Decimal coefficient);
// imported / output x 100 to two decimals, for the message; nothing when
// the output value is zero.
std::optional<Decimal> ExpectedCoefficient(Decimal output_value, Decimal imported_value);

// Conv. ICMS 38/2013, cl. 4ª: a domestic purchase counts at its value less
// ICMS and IPI. IPI and ICMS-ST stand outside vProd; the item's own ICMS
// (vICMS) and the poverty fund's (vFCP) are inside it and come off, and so
// does the discount (vDesc). Freight, insurance and other charges are not
// counted unless asked for (the law leaves them open).
struct PurchaseLine {
    Decimal product;    // vProd
    Decimal discount;   // vDesc
    Decimal icms;       // vICMS
    Decimal fcp;        // vFCP
    Decimal freight;    // vFrete
    Decimal insurance;  // vSeg
    Decimal other;      // vOutro
};
struct OpenPoints {
    bool count_freight = false;
    bool count_insurance = false;
    bool count_other_charges = false;
    bool discount_comes_off = true;
    bool fcp_comes_off = true;
};
// Nothing when the values are past what a Decimal holds.
std::optional<Decimal> ValueWithoutTaxes(const PurchaseLine& line, const OpenPoints& open);

// Conv. ICMS 38/2013, cl. 4ª: the company's own sale counts at its value
// less ICMS and IPI: vProd less vDesc, vICMS and vFCP (IPI is outside).
std::optional<Decimal> SaleValue(const PurchaseLine& line, const OpenPoints& open);

// What comes off an invoice line's vProd as discount and taxes (vDesc,
// vICMS, vFCP), as the working shows it; nothing past a Decimal's range.
std::optional<Decimal> TakenOff(const PurchaseLine& line);

}  // namespace corvella::cli::coefficient
