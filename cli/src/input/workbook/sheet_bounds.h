// The shape every sheet must keep, whatever its format says: rows and
// columns within a sheet's limits, each cell after the one before it (rows
// ascending, columns ascending within a row), a row's text bounded, and the
// repeats of a few bytes bounded in what they expand to. A workbook that
// breaks it is damaged or crafted; reading on would drop, overwrite or
// misplace cells, or spend without end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace corvella::cli {

// A row or column number written in the file ("7", an r or ss:Index
// attribute): digits only, from 1 to limit; nothing otherwise.
std::optional<std::size_t> PlaceNumber(const char* text, std::size_t limit);
// A count or index written in the file (a style, a shared string): digits
// only and at most 2^32; nothing otherwise.
std::optional<std::size_t> IndexNumber(const char* text);

// "row 1048577 is past the last row a sheet can have (1,048,576)" and the
// like, for a place number that PlaceNumber refused.
std::string BadRowNumber(const char* text);
std::string BadColumnNumber(const char* text);

// Checks the cells a reader hands on, in order.
class CellOrder {
  public:
    // A failure naming the cell when it stands outside the sheet's limits,
    // before or on the cell handed on before it, or makes its row's text
    // too long.
    std::optional<std::string> Check(std::size_t row, std::size_t column, std::size_t text_bytes);

  private:
    std::size_t row_ = 0;
    std::size_t column_ = 0;
    std::size_t row_bytes_ = 0;
};

// What the repeats of a sheet expand to, counted against the limit.
class RepeatBudget {
  public:
    // Counts `copies` more copies of `cells` cells holding `text_bytes` of
    // text; a failure once the sheet's repeats pass the limit.
    std::optional<std::string> Spend(std::uint64_t copies, std::uint64_t cells, std::uint64_t text_bytes);

  private:
    std::uint64_t spent_ = 0;
};

// row + count, never past limit + 1 (a place past the sheet, which the
// checks refuse should a cell stand there): counters of repeated empty rows
// and columns never wrap, whatever the width of size_t.
std::size_t AdvancedPlace(std::size_t place, std::uint64_t count, std::size_t limit);

}  // namespace corvella::cli
