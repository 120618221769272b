// The items file, whatever a spreadsheet program saved it as, opened as the
// text stream of a CSV: a CSV as it is; a workbook (.xlsx, .ods, flat .fods)
// or a UTF-16 text (Excel's "Unicode text") made a scratch UTF-8 CSV first;
// the formats that cannot hold the table exactly (SYLK, DIF, HTML, formatted
// text) refused with the advice to save it otherwise.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/or_failure.h"
#include "input/column_use.h"
#include "text/text_stream.h"

namespace corvella::cli {

// What the items file turned out to be, as opened.
struct OpenedItems {
    std::unique_ptr<TextStream> stream;  // none when there are problems
    // A workbook: the sheet read, for the messages (its CSV is UTF-8 with a
    // decimal comma).
    std::optional<std::string> workbook_sheet;
    std::vector<std::string>
        other_sheets;                   // the workbook's others, to suggest when this one is not the items'
    std::vector<std::string> notes;     // the sheet used, percentages read, hidden rows
    std::vector<std::string> problems;  // the workbook's refused cells: nothing may be written
};

// Opens file (a workbook's `sheet`: by its name or number, the first when
// empty; a text's encoding as forced, or detected). A failure may hold
// several lines, one finding each.
OrFailure<OpenedItems> OpenItemsFile(const std::filesystem::path& file, const std::string& sheet,
                                     std::optional<Encoding> encoding);

// The same for another table, a workbook's sheet read for the columns
// use_of names (input/workbook/workbook_items.h); a build without
// workbooks refuses one as the items file does.
OrFailure<OpenedItems> OpenTableFile(const std::filesystem::path& file, const std::string& sheet,
                                     std::optional<Encoding> encoding, const ColumnUseOf& use_of);

}  // namespace corvella::cli
