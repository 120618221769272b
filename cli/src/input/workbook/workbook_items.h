// A workbook's sheet made the items CSV the rest of the input stage reads:
// line N of the CSV is row N of the sheet and field C its column C, so that
// every finding names its cell. Numbers are written as stored, with a
// decimal comma (the CSV is read with the comma as its mark); what a number
// or code column cannot take (a date, a boolean, an error, a formula without
// its value) is refused naming the cell.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/or_failure.h"
#include "input/column_use.h"
#include "input/workbook/workbook_reader.h"

namespace corvella::cli {

struct WorkbookItems {
    std::FILE* csv = nullptr;  // a temporary file, rewound; gone once closed
    std::uintmax_t csv_bytes = 0;
    std::string sheet;
    std::vector<std::string> other_sheets;  // the workbook's other sheets, in order
    std::vector<std::string> notes;         // the sheet used, percentages read, hidden rows
    std::vector<std::string> problems;      // refused cells: nothing may be written
};

// The items' columns (input/item_reader.h).
std::optional<ColumnUse> UseOfItemColumn(std::string_view header);

// problems name the cells as "itens.xlsx, sheet Itens, cell D7 (gtin)".
OrFailure<WorkbookItems> WorkbookToItemsCsv(const std::filesystem::path& file, WorkbookKind kind,
                                            const std::string& sheet);
// The same for any table, its columns told by use_of.
OrFailure<WorkbookItems> WorkbookToTableCsv(const std::filesystem::path& file, WorkbookKind kind,
                                            const std::string& sheet, const ColumnUseOf& use_of);

}  // namespace corvella::cli
