// The history of FCI numbers (historico-fci.csv) on any bytes, read as
// generate and return read it, and new numbers added to it. Rules checked:
// every entry read has a code, a band and an upper-case FCI number; the
// bytes of a history with entries added read back as the old entries and
// the new ones.
#include <string>

#include "cycle/fci_history.h"
#include "reader_fuzzing.h"

namespace {

using namespace corvella::cli;
using fuzzing::Require;

const std::vector<HistoryEntry> kNew = {{"NEW-1", corvella::cycle::Band::Above40UpTo70,
                                         "B01F70AF-10BF-4B1F-848C-65FF57F616FE", "45,00", "84818099",
                                         "V\xC3\xA1lvula", "retorno.txt"}};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto file = fuzzing::ScratchFile("historico-fci.csv",
                                           std::string_view(reinterpret_cast<const char*>(data), size));
    auto read = ReadHistory(file);
    if (std::holds_alternative<Failure>(read)) return 0;
    const auto& history = std::get<std::vector<HistoryEntry>>(read);
    for (const HistoryEntry& entry : history) {
        Require(!entry.code.empty(), "an entry has its code");
        Require(corvella::cycle::IsFciNumber(entry.fci_number) &&
                    corvella::cycle::UpperFciNumber(entry.fci_number) == entry.fci_number,
                "an entry's number is upper case");
    }
    auto updated = HistoryWithEntries(file, kNew);
    if (std::holds_alternative<Failure>(updated)) return 0;
    const HistoryUpdate& update = std::get<HistoryUpdate>(updated);
    if (update.added == 0) return 0;
    const auto rewritten = fuzzing::ScratchFile("historico-2.csv", update.bytes);
    auto again = ReadHistory(rewritten);
    Require(std::holds_alternative<std::vector<HistoryEntry>>(again), "the history written reads back");
    const auto& entries = std::get<std::vector<HistoryEntry>>(again);
    Require(entries.size() == history.size() + update.added, "it holds the old entries and the new");
    Require(entries.back().fci_number == kNew.back().fci_number && entries.back().code == kNew.back().code,
            "the new entry is last");
    return 0;
}
