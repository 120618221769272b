/*
 * Writes records one after another through their type's writer and gathers the reasons for each
 * rejection. A collector registered with the library receives diagnostic text during the run; the
 * error lines are cut out of it and converted for the terminal.
 */
#include "record_runner.h"

#include <utility>

#include "corvella.h"

namespace corvella::cli {

namespace {

constexpr std::string_view kErrorsHeading = "\tErro(s) do Registro:";
constexpr std::string_view kItemPrefix = "\t  ";

// While alive, collects the entries the library hands over for the record
// being written.
class EntryCollector {
  public:
    // The library keeps this object's address until the destructor clears it, so copying is
    // forbidden.
    EntryCollector() { Define_Diagnosticos_FCI(&EntryCollector::Receive, this); }
    ~EntryCollector() { Define_Diagnosticos_FCI(nullptr, nullptr); }
    EntryCollector(const EntryCollector&) = delete;
    EntryCollector& operator=(const EntryCollector&) = delete;

    // The entries since the last call, joined; forgets them.
    std::string Take() { return std::exchange(entries_, std::string()); }

  private:
    static void CORVELLA_CALL Receive(const char*, int32_t, const char* entry, void* context) {
        auto& entries = static_cast<EntryCollector*>(context)->entries_;
        entries += entry != nullptr ? entry : "";
        entries += "\r\n";
    }
    std::string entries_;
};

}  // namespace

// Items count only directly below the heading; any other line ends the list. "\tErro(s) do
// Registro:\r\n\t  A\r\n\r\n" yields just "A".
std::vector<std::string> ErrorLinesOf(std::string_view piece) {
    std::vector<std::string> lines;
    bool in_errors = false;
    while (!piece.empty()) {
        const auto end = piece.find('\n');
        std::string_view line = piece.substr(0, end);
        piece = end == std::string_view::npos ? std::string_view() : piece.substr(end + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (line == kErrorsHeading) {
            in_errors = true;
        } else if (in_errors && line.starts_with(kItemPrefix)) {
            lines.emplace_back(line.substr(kItemPrefix.size()));
        } else {
            in_errors = false;
        }
    }
    return lines;
}

RunReport RunRecords(std::span<const PendingRecord> records, Encoding host_fields, ProgressBar& progress) {
    RunReport report;
    EntryCollector entries;
    std::size_t done = 0;
    for (const PendingRecord& record : records) {
        // Drops text left by an accepted record, which would otherwise appear among the next
        // rejection's reasons.
        entries.Take();
        if (record.type->write(record.fields) != 0) {
            // Points into the caller's records, which must therefore outlive the report.
            Rejection rejection{&record, {}};
            for (const std::string& line : ErrorLinesOf(entries.Take())) {
                rejection.reasons.push_back(LibraryTextForTerminal(line, host_fields));
            }
            report.rejections.push_back(std::move(rejection));
        }
        progress.Update(++done);
    }
    progress.Finish();
    return report;
}

}  // namespace corvella::cli
