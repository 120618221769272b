// The history of the FCI numbers received (historico-fci.csv): a line per
// number, which tells next month's `generate` which items need no new FCI.
// UTF-8 with a byte-order mark and ";" between fields, as Excel opens it
// right; a history a spreadsheet saved keeps its own columns and separator.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/or_failure.h"
#include "fci_cycle.h"

namespace corvella::cli {

// One line of the history: an item's number for one band.
struct HistoryEntry {
    std::string code;
    cycle::Band band = cycle::Band::UpTo40;
    std::string fci_number;
    std::string coefficient, ncm, description, returned_file;
};

// The history read whole (a missing file is an empty history). Failures
// name the file and line.
OrFailure<std::vector<HistoryEntry>> ReadHistory(const std::filesystem::path& file);

// The latest number of each item and band: the last line for them wins.
std::map<std::pair<std::string, cycle::Band>, std::string> LatestNumbers(
    const std::vector<HistoryEntry>& history);

// The history with the entries whose number it lacks added: its new bytes
// (to replace the file whole, never a part of a line) and how many were
// added. A damaged history fails naming its line, before anything is
// written.
struct HistoryUpdate {
    std::string bytes;
    std::size_t added = 0;
};
OrFailure<HistoryUpdate> HistoryWithEntries(const std::filesystem::path& file,
                                            const std::vector<HistoryEntry>& entries);

}  // namespace corvella::cli
