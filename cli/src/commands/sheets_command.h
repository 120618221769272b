// corvella sheets: the names of a workbook's sheets, one per line, in the
// workbook's order: what --sheet can name (the browser page offers them as
// a choice).
#pragma once

#include <string>

namespace corvella::cli {

struct SheetsOptions {
    std::string file;
};

int RunSheets(const SheetsOptions& options);

}  // namespace corvella::cli
