/*
 * Runs an item through a fixed list of rules and gathers what they find as warnings; no rule
 * changes the item or stops the ones after it. The GTIN rule turns the reason found by the
 * check-digit code into a warning, while the coefficient rule recomputes the percentage from the
 * two values in exact decimals. The rules share nothing but the vector they append to, so the
 * order of the list is the order of the warnings.
 */
#include "input/item_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "coefficient/law.h"
#include "language/translation.h"
#include "text/text_helpers.h"

namespace corvella::cli {

namespace {

// A value of the file as the exact decimal it is written as ("1234,56").
std::optional<coefficient::Decimal> Exact(const Item& item, ItemColumn column) {
    // Parses the text field and not the item's double, so the comparison is not made on a binary
    // rounding of what was written.
    return coefficient::Decimal::ParsePortuguese(item.Field(column));
}

void CheckGtin(const Item& item, std::vector<ItemWarning>& warnings) {
    if (const auto problem = GtinProblem(item.Field(ItemColumn::Gtin))) {
        warnings.push_back(
            {item.line, Fill("GTIN {1}: {2}", {item.Field(ItemColumn::Gtin), *problem}), "gtin"});
    }
}

void CheckNumbersPresent(const Item& item, std::vector<ItemWarning>& warnings) {
    for (const ItemColumn column :
         {ItemColumn::OutputValue, ItemColumn::ImportedValue, ItemColumn::Coefficient}) {
        // Tests the text, since the optional value is also absent for a number that is there but
        // did not read.
        if (item.Field(column).empty()) {
            warnings.push_back(
                {item.line, Fill(Tr("{1} is empty, not a number"), {ColumnName(column)}), "empty-value"});
        }
    }
}

void CheckCoefficient(const Item& item, std::vector<ItemWarning>& warnings) {
    if (!item.coefficient) return;
    const double coefficient = *item.coefficient;
    if (coefficient > 100.0) {
        warnings.push_back({item.line,
                            Fill(Tr("coefficient {1} is above 100 (it is a percentage)"),
                                 {item.Field(ItemColumn::Coefficient)}),
                            "coefficient-above-100"});
    }
    // An empty cell already has its warning from CheckNumbersPresent, so a missing value ends the
    // check quietly.
    if (!item.output_value || !item.imported_value) return;
    const auto output = Exact(item, ItemColumn::OutputValue);
    const auto imported = Exact(item, ItemColumn::ImportedValue);
    const auto written = Exact(item, ItemColumn::Coefficient);
    const auto expected =
        output && imported ? coefficient::ExpectedCoefficient(*output, *imported) : std::nullopt;
    // The negated comparison also catches NaN. The second half covers two values that parse
    // exactly but for which ExpectedCoefficient has no answer; values that do not parse fall to
    // the quiet return below.
    if (!(*item.output_value > 0.0) || (output && imported && !expected)) {
        warnings.push_back(
            {item.line, Tr("output value is zero: the coefficient cannot be checked"), "output-value-zero"});
        return;
    }
    // Past the eight decimals an exact decimal holds: not checked here (the
    // reader warns of decimals past the second).
    if (!expected || !written) return;
    // Output 200,00 and imported 50,00 give 50 / 200 x 100 = 25. CoefficientAgrees decides how
    // close is close enough; the two decimals of Text(2) only serve the message.
    if (!coefficient::CoefficientAgrees(*output, *imported, *written)) {
        warnings.push_back(
            {item.line,
             Fill(Tr("coefficient {1} disagrees with imported value / output value x 100 = {2}"),
                  {item.Field(ItemColumn::Coefficient), expected->Text(2)}),
             "coefficient-disagrees"});
    }
}

// Every rule an item goes through, in the order its warnings are given:
// generate's check pass and replay use this list.
using ItemRule = void (*)(const Item& item, std::vector<ItemWarning>& warnings);
constexpr ItemRule kItemRules[] = {CheckGtin, CheckNumbersPresent, CheckCoefficient};

}  // namespace

int GtinCheckDigit(std::string_view digits_without_check) {
    // From the right, weights 3, 1, 3, 1, ...
    int sum = 0;
    int weight = 3;
    // Counting from the right lets the same weights serve every GTIN length. The characters must
    // already be known to be digits.
    for (auto it = digits_without_check.rbegin(); it != digits_without_check.rend(); ++it) {
        sum += (*it - '0') * weight;
        weight = weight == 3 ? 1 : 3;
    }
    // For 1234567 the sum is 21+6+15+4+9+2+3 = 60, and 10 - 0 would give 10: the outer remainder
    // makes it 0.
    return (10 - sum % 10) % 10;
}

std::optional<std::string> GtinProblem(std::string_view gtin) {
    if (gtin.empty()) return std::nullopt;
    if (!AllDigits(gtin)) {
        return Tr("a GTIN has digits only");
    }
    const std::size_t length = gtin.size();
    if (length != 8 && length != 12 && length != 13 && length != 14) {
        return Fill(Tr("a GTIN has 8, 12, 13 or 14 digits, this one {1}"), {std::to_string(length)});
    }
    // The length and digit tests above keep substr and back() in range and each character's value
    // within 0 to 9.
    const int expected = GtinCheckDigit(gtin.substr(0, length - 1));
    if (gtin.back() - '0' != expected) {
        return Fill(Tr("wrong check digit {1}, expected {2}"),
                    {std::string(1, gtin.back()), std::to_string(expected)});
    }
    return std::nullopt;
}

std::vector<ItemWarning> CheckItem(const Item& item) {
    std::vector<ItemWarning> warnings;
    for (const ItemRule rule : kItemRules) rule(item, warnings);
    return warnings;
}

}  // namespace corvella::cli
