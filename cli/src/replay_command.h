// corvella replay: an existing FCI file's record lines through the library's
// writers, so that each record is checked again and the closing totals are
// computed anew.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "progress_bar.h"
#include "record_runner.h"
#include "text_encoding.h"

namespace corvella::cli {

struct ReplayOptions {
    std::string file;
    std::string input_folder;
    std::string output_folder;
    Encoding encoding = Encoding::Utf8;  // of the file's fields, for cuts and messages
    ProgressMode progress = ProgressMode::Auto;
};

struct ReplayPlan {
    std::vector<PendingRecord> records;
    std::vector<std::string> unknown;   // lines with a code the layout does not have
    std::vector<std::string> problems;  // lines that are no records, wrong field counts
};

// Turns the file's lines into writer calls. A run of consecutive 9900 lines
// is one call: the library writes the whole run itself.
ReplayPlan PlanReplay(std::string_view file_bytes, Encoding encoding, const std::string& file_name);

int RunReplay(const ReplayOptions& options);

}  // namespace corvella::cli
