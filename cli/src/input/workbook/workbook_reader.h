// Workbooks read directly (.xlsx, .xlsm: Office Open XML; .ods: OpenDocument),
// where the values are still exact: the chosen sheet's cells are handed to
// a CellSink in row order, streamed from the ZIP container, never held
// whole.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/or_failure.h"
#include "input/archive/zip_archive.h"
#include "input/workbook/sheet_cells.h"

namespace corvella::cli {

enum class WorkbookKind {
    None,
    OfficeOpenXml,
    OpenDocument,
    FlatOpenDocument,
    SpreadsheetXml,
    LegacyOrEncrypted
};

// What a file's first bytes (head, a few KB) say it is: a ZIP container
// holding a workbook, an OLE2 container (a legacy .xls, or an encrypted
// .xlsx), a flat OpenDocument or XML Spreadsheet 2003 file, or anything else
// (None: read as text).
WorkbookKind DetectWorkbook(std::string_view head, const std::filesystem::path& file);

// Sheets' names as messages list them: "Itens", "Data".
inline std::string QuotedSheetNames(const std::vector<std::string>& names) {
    std::string listed;
    for (const std::string& name : names) listed += (listed.empty() ? "\"" : ", \"") + name + "\"";
    return listed;
}

struct SheetChoice {
    std::string name;              // as the workbook names it
    std::size_t number = 0;        // 1-based
    std::vector<std::string> all;  // every sheet's name, in order
};

// Reads the sheet given by `sheet` (its name, or its number from 1; the
// first sheet when empty) into sink. Fails naming the file for a damaged,
// encrypted or oversized workbook, and listing the sheets for one that is
// not there.
// A workbook's ZIP container: a few dozen members, each within the
// workbook limits of text/input_limits.h.
const ZipRules& WorkbookZipRules();

OrFailure<SheetChoice> ReadWorkbook(const std::filesystem::path& file, WorkbookKind kind,
                                    const std::string& sheet, CellSink& sink);

}  // namespace corvella::cli
