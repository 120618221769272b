// corvella replay: an existing FCI file's record lines through the library's
// writers, so that each record is checked again and the closing totals are
// computed anew.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "records/record_writer.h"
#include "terminal/progress_bar.h"
#include "text/text_encoding.h"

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
    std::vector<std::string> unknown;                        // lines with a code the layout does not have
    std::vector<std::string> problems;                       // lines that are no records, wrong field counts
    std::vector<std::pair<std::size_t, std::string>> lines;  // every record line: number, text
    bool lf_line_ends = false;                               // some line ends with LF alone
    std::size_t problems_not_kept = 0;                       // past limits::kProblemsKept, counted only
    std::size_t unknown_not_kept = 0;
};

// Where the file departs from a complete, correct FCI file: a closing total
// that is not what its lines give, a record type missing, repeated or out of
// order, a field the library cuts or changes (written is what the library
// wrote for the records, in order), and the generate warnings (GTIN check
// digit, coefficient) that apply to its items.
std::vector<std::string> VerifyReplay(const ReplayPlan& plan, std::string_view written,
                                      const std::string& file_name);

// Turns the file's lines into writer calls. A run of consecutive 9900 lines
// is one call: the library writes the whole run itself.
ReplayPlan PlanReplay(std::string_view file_bytes, Encoding encoding, const std::string& file_name);

int RunReplay(const ReplayOptions& options);

}  // namespace corvella::cli
