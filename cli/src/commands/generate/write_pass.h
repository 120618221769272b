// generate's write pass, once the check pass (check_pass.h) has found
// nothing that refuses the file: the opening records, every item the check
// composed, the closing records, in one session of the library, with
// fci-itens.csv written beside FCI.txt from each item's own text.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/or_failure.h"
#include "commands/generate/check_pass.h"
#include "commands/generate/generate_command.h"
#include "cycle/fci_items.h"
#include "records/record_composer.h"
#include "records/record_writer.h"

namespace corvella::cli {

// How many of the items left out the summary names (fci-itens.csv has all).
inline constexpr std::size_t kKeptListed = 20;

// What the write pass did.
struct Written {
    RunReport report;
    std::size_t items = 0;
    std::size_t kept = 0;             // items left out: their band has a number
    std::vector<FciItem> first_kept;  // the first of them, for the summary
};

// The history's numbers, by item code and band; empty without --history.
using KnownNumbers = std::map<std::pair<std::string, cycle::Band>, std::string>;

// Writes the file in folder; an item whose band has a number in known is
// left out of FCI.txt and kept in fci-itens.csv with that number.
OrFailure<Written> WriteFciFile(const GenerateOptions& options, const std::filesystem::path& folder,
                                const FciRecords& opening, ItemsCheck& check, TextStream& stream,
                                const NcmCodes& ncm_codes, const KnownNumbers& known);

}  // namespace corvella::cli
