// What `corvella compute` tells the user once its files are written: on
// stderr, each product left without a coefficient with its reason and each
// product whose rounded coefficient reads as another band; on stdout, the
// summary (each product's figures, the documents read and left out, the
// files written). Outside text (codes, units) is shown on one line, escaped.
#pragma once

#include <string>
#include <vector>

#include "coefficient/calculation.h"
#include "commands/compute/invoice_gathering.h"

namespace corvella::cli {

struct ComputeReport {
    std::string fci_month;     // "2026-10"
    std::string source_month;  // "2026-08"
    const std::vector<coefficient::ProductResult>& results;
    const GatheringCounts& counts;
    std::string items_file;
    std::string working_file;  // empty when none was written
};

// The findings of the products, errors capped as every kind of finding is.
void ShowProductFindings(const std::vector<coefficient::ProductResult>& results);
void PrintComputeSummary(const ComputeReport& report);

}  // namespace corvella::cli
