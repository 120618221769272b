// corvella compute: the import-content coefficient of each product from the
// company's NF-e invoices and its bill of materials, written as an items
// file that `corvella generate` reads as it is.
#pragma once

#include <string>
#include <vector>

#include "coefficient/law.h"
#include "terminal/progress_bar.h"

namespace corvella::cli {

struct ComputeOptions {
    std::string month;         // "2026-10": the month the FCI is for
    std::string company_file;  // its CNPJ tells the company's own invoices from its purchases
    std::string bom_file;
    std::vector<std::string> nfe;  // XML files, folders (searched below) and ZIP archives
    std::string inputs_file;       // supplier codes -> input codes
    std::string prices_file;       // prices of products never sold
    std::string output_folder;
    coefficient::OpenPoints open_points;
    ProgressMode progress = ProgressMode::Auto;
};

// The files written in the output folder: the items, and the working.
inline constexpr const char* kComputedItemsFileName = "itens.csv";
inline constexpr const char* kWorkingFileName = "calculo-fci.xlsx";

// Returns the exit status.
int RunCompute(const ComputeOptions& options);

}  // namespace corvella::cli
