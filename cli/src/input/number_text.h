// Numbers as people type them into spreadsheets ("1.234,56", "1234,56",
// "1234.56", "1,234.56"), turned into the library's form ("1234,56").
//
// The library keeps only digits and commas of a value, so a decimal point
// handed to it would be dropped and the digits would run together. Every
// value therefore goes through here first.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace corvella::cli {

// The decimal separator of a file: known, or to be worked out from its values.
enum class DecimalMark { Auto, Comma, Point };

struct NumberReading {
    std::string integer_digits;  // without grouping, at least one digit
    std::string decimal_digits;  // empty when the number has no decimal part

    // "1234,56": the decimals as written, a comma before them.
    std::string LibraryForm() const;
    double Value() const;
};

struct ParsedNumber {
    // Set when the text is not a number (or contradicts the decimal mark).
    std::optional<std::string> error;
    NumberReading reading;
    // With DecimalMark::Auto, a single separator followed by exactly three
    // digits ("1.234", "12,500") may be grouping or decimals: the reading is
    // then left to the decimal mark the rest of the file shows.
    bool ambiguous = false;
    // The decimal mark this value shows by itself, when it shows one.
    std::optional<DecimalMark> evidence;
};

// value with two decimals and a decimal comma ("33,33"), as the FCI writes
// its numbers.
std::string TwoDecimalsWithComma(double value);

// Reads text (blanks around it allowed; "R$" before it; blanks or no-break
// spaces between groups of three digits; leading zeros dropped). mark Comma
// or Point fixes the decimal separator; Auto reads it from the value where
// the value tells.
ParsedNumber ParseNumber(std::string_view text, DecimalMark mark);

}  // namespace corvella::cli
