// The two ends of every record: an accepted line goes to the FCI file, a
// rejected record's log and reasons go to the error file.
#include "Unit_Validacao_FCI.h"
#include "corvella.h"
#include "platform.h"
#include "texts.h"

namespace corvella {

namespace {

void AddSection(TextList& entry, std::string_view heading, const TextList& items) {
    entry.emplace_back();
    entry.emplace_back(heading);
    for (const std::string& item : items) {
        std::string line(texts::kItemPrefix);
        line += item;
        entry.push_back(std::move(line));
    }
}

// An empty line, the record's log, then its errors and observations.
TextList BuildErrorEntry(const SessionState& session) {
    TextList entry;
    entry.emplace_back();
    entry.insert(entry.end(), session.RecordLog.begin(), session.RecordLog.end());
    if (!session.ErrorList.empty()) {
        AddSection(entry, texts::kErrorsHeading, session.ErrorList);
    }
    if (!session.ObservationList.empty()) {
        AddSection(entry, texts::kObservationsHeading, session.ObservationList);
    }
    return entry;
}

}  // namespace

bool AppendToFile(const std::string& path, const TextList& lines) {
    if (platform::AppendLines(path, lines)) return true;
    std::string message(texts::kWriteFailed);
    message += path;
    ShowMessage(message);
    return false;
}

bool AcceptLine(std::string_view line) {
    if (!RequireSession()) return false;
    SessionState& session = Session();
    const bool written = AppendToFile(session.FciPath, TextList{std::string(line)});
    if (!session.ObservationList.empty()) {
        AppendToFile(session.ErrorPath, BuildErrorEntry(session));
    }
    ClearRecordLists();
    return written;
}

void FlushRecordDiagnostics() {
    if (!RequireSession()) return;
    SessionState& session = Session();
    if (!session.ErrorList.empty() || !session.ObservationList.empty()) {
        AppendToFile(session.ErrorPath, BuildErrorEntry(session));
    }
    ClearRecordLists();
}

}  // namespace corvella

extern "C" CORVELLA_API void CORVELLA_CALL Trata_FCI(const char* line) {
    corvella::Guarded([&] { corvella::AcceptLine(corvella::HostText(line)); });
}
