// What a person reads at the end of a run: records written and rejected per
// type, why records were rejected, and where the three files are.
#pragma once

#include <cstdio>
#include <filesystem>
#include <map>
#include <span>
#include <string>

#include "records/record_writer.h"

namespace corvella::cli {

void PrintSummary(std::FILE* out, const std::filesystem::path& output_folder, const RunReport& report);

// The summary's line naming the installed reference tables a run used
// (no --input given).
void PrintInstalledReference(const std::string& folder);

}  // namespace corvella::cli
