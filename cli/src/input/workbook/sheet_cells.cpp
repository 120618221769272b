/*
 * Converts between a cell's row and column numbers and its letter-and-digit reference, and words a
 * cell's place for messages. Columns count from 1, which leaves 0 free to mean that a reference
 * had no usable part.
 */
#include "input/workbook/sheet_cells.h"

#include <charconv>

#include "language/translation.h"

namespace corvella::cli {

std::string CellReference(std::size_t row, std::size_t column) {
    std::string letters;
    // There is no zero digit, hence n - 1: column 28 gives B from 27 % 26, then n = 27 / 26 = 1
    // gives A in front, so AB.
    for (std::size_t n = column; n > 0; n = (n - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
    return letters + std::to_string(row);
}

std::size_t ColumnOfReference(std::string_view ref) {
    std::size_t column = 0;
    for (const char c : ref) {
        const char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        if (upper < 'A' || upper > 'Z') break;
        column = column * 26 + static_cast<std::size_t>(upper - 'A' + 1);
        // Stops long before the multiplication could overflow.
        if (column > 1'000'000) return 0;
    }
    return column;
}

std::size_t RowOfReference(std::string_view ref) {
    const std::size_t digits = ref.find_first_of("0123456789");
    if (digits == std::string_view::npos) return 0;
    std::size_t row = 0;
    const auto [end, error] = std::from_chars(ref.data() + digits, ref.data() + ref.size(), row);
    // The digits must run to the end, so D7x gives 0, as does a number too large for size_t.
    return error == std::errc() && end == ref.data() + ref.size() ? row : 0;
}

std::string WorkbookPlace(const std::string& file, const std::string& sheet, std::size_t row,
                          std::size_t column, const std::string& column_name) {
    if (column == 0) return Fill(Tr("{1}, sheet {2}, row {3}"), {file, sheet, std::to_string(row)});
    const std::string cell = CellReference(row, column);
    if (column_name.empty()) return Fill(Tr("{1}, sheet {2}, cell {3}"), {file, sheet, cell});
    return Fill(Tr("{1}, sheet {2}, cell {3} ({4})"), {file, sheet, cell, column_name});
}

}  // namespace corvella::cli
