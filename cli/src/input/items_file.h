// The items file, whatever a spreadsheet program saved it as, opened as the
// text stream of a CSV: a CSV as it is; a workbook (.xlsx, .ods, flat .fods)
// or a UTF-16 text (Excel's "Unicode text") made a scratch UTF-8 CSV first;
// the formats that cannot hold the table exactly (SYLK, DIF, HTML, formatted
// text) refused with the advice to save it otherwise.
#pragma once

#include <memory>

#include "commands/generate_command.h"
#include "text/or_failure.h"
#include "text/text_stream.h"

namespace corvella::cli {

// Sets in options what the file turned out to be (a workbook's sheet for
// messages, the decimal comma of the scratch CSV). A failure may hold
// several lines, one finding each.
OrFailure<std::unique_ptr<TextStream>> OpenItemsFile(GenerateOptions& options);

}  // namespace corvella::cli
