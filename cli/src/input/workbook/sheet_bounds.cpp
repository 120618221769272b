/*
 * Reads numbers written in a workbook as text and rules on where cells stand and how much they
 * hold. The number readers share one digit parser and answer bad text with nothing; for rows and
 * columns a message builder then words the refusal. The two classes carry totals from call to
 * call, so one object serves one sheet. What they return is a failure's text, and nothing means
 * the reader may go on.
 */
#include "input/workbook/sheet_bounds.h"

#include <algorithm>
#include <cstring>

#include "input/workbook/sheet_cells.h"
#include "language/translation.h"
#include "text/input_limits.h"

namespace corvella::cli {

namespace {

// The limit is tested after each digit, so a long run of digits stops early: with a limit of 2^32,
// value * 10 + 9 stays far below 2^64.
std::optional<std::uint64_t> Digits(const char* text, std::uint64_t limit) {
    if (text == nullptr || *text == '\0') return std::nullopt;
    std::uint64_t value = 0;
    for (const char* at = text; *at != '\0'; ++at) {
        if (*at < '0' || *at > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(*at - '0');
        if (value > limit) return std::nullopt;
    }
    return value;
}

// A number from the file for a message, cut to a sensible length.
std::string Shown(const char* text) {
    const std::string value = text != nullptr ? text : "";
    return value.size() <= 24 ? value : value.substr(0, 24) + "...";
}

}  // namespace

std::optional<std::size_t> PlaceNumber(const char* text, std::size_t limit) {
    const auto value = Digits(text, limit);
    if (!value || *value == 0) return std::nullopt;
    return static_cast<std::size_t>(*value);
}

std::optional<std::size_t> IndexNumber(const char* text) {
    const auto value = Digits(text, std::uint64_t{1} << 32);
    // Where size_t has 32 bits, 2^32 itself passes Digits but would become 0 in the cast.
    if (!value || *value > SIZE_MAX) return std::nullopt;
    return static_cast<std::size_t>(*value);
}

std::string BadRowNumber(const char* text) {
    return Fill(Tr("the row number \"{1}\" is no row of a sheet (1 to {2})"),
                {Shown(text), Count(limits::kSheetRows)});
}

std::string BadColumnNumber(const char* text) {
    return Fill(Tr("the column number \"{1}\" is no column of a sheet (1 to {2})"),
                {Shown(text), Count(limits::kSheetColumns)});
}

std::optional<std::string> CellOrder::Check(std::size_t row, std::size_t column, std::size_t text_bytes) {
    if (row == 0 || row > limits::kSheetRows) {
        return Fill(Tr("a cell stands past the last row a sheet can have ({1})"),
                    {Count(limits::kSheetRows)});
    }
    if (column == 0 || column > limits::kSheetColumns) {
        return Fill(Tr("row {1}: a cell stands past the last column a sheet can have ({2}, XFD)"),
                    {std::to_string(row), Count(limits::kSheetColumns)});
    }
    // Both start at 0, so a first cell within the limits passes. After D7, a second D7 or C7 is
    // refused, while E7 and A8 pass.
    if (row < row_ || (row == row_ && column <= column_)) {
        return Fill(Tr("cell {1} comes after cell {2}: the sheet's cells are out of order or given twice "
                       "(the workbook is damaged): open it in the spreadsheet program and save it again"),
                    {CellReference(row, column), CellReference(row_, column_)});
    }
    // Compared before row_ is overwritten below, or a new row would inherit the last one's bytes.
    if (row != row_) row_bytes_ = 0;
    row_bytes_ += text_bytes;
    row_ = row;
    column_ = column;
    if (row_bytes_ > limits::kRowBytes) {
        return Fill(Tr("row {1}: its cells hold more than {2} MB of text: refused"),
                    {std::to_string(row), std::to_string(limits::kRowBytes >> 20)});
    }
    return std::nullopt;
}

std::optional<std::string> RepeatBudget::Spend(std::uint64_t copies, std::uint64_t cells,
                                               std::uint64_t text_bytes) {
    const std::uint64_t each = cells + text_bytes;
    // spent_ never passes the limit, so this cannot wrap. Dividing the room avoids a product that
    // could: with 100 bytes left and 30 for each copy, 3 copies pass and 4 are refused, leaving
    // spent_ as it was.
    const std::uint64_t room = limits::kRepeatedBytes - spent_;
    if (each != 0 && copies > room / each) {
        return Fill(Tr("its repeated rows and cells expand to more than {1} MB: refused"),
                    {std::to_string(limits::kRepeatedBytes >> 20)});
    }
    spent_ += copies * each;
    return std::nullopt;
}

std::size_t AdvancedPlace(std::size_t place, std::uint64_t count, std::size_t limit) {
    // Subtracts instead of adding, so a huge count cannot wrap: with limit 10 and place 8, a count
    // of 2 gives 10 and 3 gives 11.
    if (place > limit || count > limit - place) return limit + 1;
    return place + static_cast<std::size_t>(count);
}

}  // namespace corvella::cli
