// What a workbook's sheet holds, cell by cell, as the readers of .xlsx and
// .ods hand it on: each value as stored, never as displayed.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace corvella::cli {

enum class CellKind {
    Text,
    Number,   // text: the shortest decimal that reads back to the stored double, '.' as the mark
    Percent,  // a number formatted as a percentage: text is the stored fraction (0.4 for 40 %)
    Date,     // a date or time (text: as stored)
    Boolean,
    Error,               // #N/A, #DIV/0! ... (text: the error)
    FormulaWithoutValue  // a formula the program saved without its result
};

struct SheetCell {
    std::size_t row = 0;     // 1-based
    std::size_t column = 0;  // 1-based
    CellKind kind = CellKind::Text;
    std::string text;
};

// Receives a sheet's cells in row order (within a row, in column order).
class CellSink {
  public:
    virtual ~CellSink() = default;
    // Before the first cell: the name of the sheet read.
    virtual void Begin(const std::string& sheet) = 0;
    virtual void Cell(const SheetCell& cell) = 0;
    // After the last cell of the sheet. hidden: the sheet hides rows or columns.
    virtual void End(bool hidden) = 0;
};

// "D7": a cell's reference as spreadsheets show it.
std::string CellReference(std::size_t row, std::size_t column);
// 4 for "D7", 28 for "AB1"; 0 when ref does not start with letters.
std::size_t ColumnOfReference(std::string_view ref);
// 7 for "D7"; 0 when ref has no row number.
std::size_t RowOfReference(std::string_view ref);

// "itens.xlsx, sheet Itens, cell D7 (gtin)" and its other forms: where a
// finding stands in a workbook (column 0: the row; empty column_name: the
// cell alone).
std::string WorkbookPlace(const std::string& file, const std::string& sheet, std::size_t row,
                          std::size_t column, const std::string& column_name);

}  // namespace corvella::cli
