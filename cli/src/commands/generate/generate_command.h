// corvella generate: a complete FCI file from a company file and an items CSV.
#pragma once

#include <map>
#include <optional>
#include <string>

#include "input/number_text.h"
#include "terminal/progress_bar.h"
#include "text/text_encoding.h"

namespace corvella::cli {

struct GenerateOptions {
    std::string items_file;
    std::string company_file;  // may be empty when every company value is given as an option
    std::map<std::string, std::string> company_values;  // key (CompanyKeys) -> value, from options
    std::string input_folder;
    std::string output_folder;
    Encoding encoding = Encoding::Utf8;
    std::optional<Encoding> input_encoding;  // detected per file when not given
    DecimalMark decimal_mark = DecimalMark::Auto;
    bool strict = false;
    bool items_workbook = true;  // fci-itens.xlsx beside fci-itens.csv
    ProgressMode progress = ProgressMode::Auto;
    std::string history_file;  // historico-fci.csv: items whose band has a number are left out
    std::string sheet;         // a workbook's sheet, by name or number (the first when empty)
    // Set by the run when the items are a workbook: the sheet read, which
    // messages name with the cell.
    std::optional<std::string> workbook_sheet;
};

// Returns the exit status.
int RunGenerate(const GenerateOptions& options);

}  // namespace corvella::cli
