// corvella return: the file the tax authority returns for a handed-in FCI
// file, made fci-itens.csv (each item with its band, NF-e origin code and
// FCI number), checked against the file handed in when it is given, and
// added to the history of numbers that next month's generate reads.
#pragma once

#include <string>

namespace corvella::cli {

struct ReturnOptions {
    std::string returned_file;
    std::string output_folder;
    std::string submitted_file;  // the FCI.txt handed in; empty: not checked
    std::string history_file;    // empty: no history kept
    bool items_workbook = true;  // fci-itens.xlsx beside fci-itens.csv
};

int RunReturn(const ReturnOptions& options);

}  // namespace corvella::cli
