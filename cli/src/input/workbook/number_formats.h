// Numbers as workbooks store them and as their formats show them: the
// shortest exact decimal of a stored double, percentages and dates told by
// a cell's number format.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "input/workbook/sheet_cells.h"

namespace corvella::cli {

// What a cell's number format shows its number as.
enum class Shown { Plain, Percent, Date };
// For a format code ("0.00%", "dd/mm/yyyy", "[h]:mm", "#,##0.00"): text in
// quotes, escaped characters and colours or conditions in brackets do not
// count.
Shown ShownBy(std::string_view code);

// A stored number ("7.891234010018E12") made the cell's text and kind (a
// date or a percentage by what its format shows); the failure, naming the
// cell (its row and column set), when it is no number.
std::optional<std::string> SetNumber(SheetCell& cell, std::string_view stored, Shown shown);

// The number text of a stored value ("7.891234010018E12", "9123.4500000000007")
// as the shortest full decimal that reads back to the same double
// ("7891234010018", "9123.45"); empty when it is no number.
std::string ShortestDecimal(std::string_view stored);

// value (finite) in full decimal, shortest form that reads back to it: the
// same text as std::to_chars(..., chars_format::fixed), found by trying
// 1 to 17 significant digits with printf. For C++ libraries without
// floating-point to_chars (Emscripten's).
std::string ShortestDecimalBySearch(double value);

// The decimal moved two places to the right: a percentage's fraction as the
// percentage ("0.4" -> "40", "0.3801" -> "38.01", "1.5" -> "150").
std::string TimesHundred(std::string_view decimal);

}  // namespace corvella::cli
