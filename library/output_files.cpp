// The two ends of every record: an accepted line goes to the FCI file, a
// rejected record's log and reasons go to the error file (and to the host's
// diagnostics handler).
#include "output_files.h"

#include "context.h"
#include "texts.h"

namespace corvella {

namespace {

void AddLine(std::string& text, std::string_view line) {
    text += line;
    text += "\r\n";
}

void AddSection(std::string& text, std::string_view heading, const TextList& items) {
    AddLine(text, "");
    AddLine(text, heading);
    for (const std::string& item : items) {
        text += texts::kItemPrefix;
        AddLine(text, item);
    }
}

std::string WriteFailedMessage(const std::string& path) {
    std::string message(texts::kWriteFailed);
    message += platform::PathForMessage(path);
    return message;
}

// Appends only while the session that built the text is still open: a
// handler may have ended it during the record.
bool AppendForSession(const std::string& path, std::string_view text) {
    return Session().Started && AppendToFile(path, text);
}

}  // namespace

std::string BuildErrorEntry(const Record& record) {
    std::string entry;
    AddLine(entry, "");
    for (const LogLine& line : record.RecordLog) AddLine(entry, LogLineText(line));
    if (!record.ErrorList.empty()) AddSection(entry, texts::kErrorsHeading, record.ErrorList);
    if (!record.ObservationList.empty())
        AddSection(entry, texts::kObservationsHeading, record.ObservationList);
    return entry;
}

void WriteErrorEntry(const Record& record, const std::string& entry, std::int32_t result) {
    AppendForSession(Session().ErrorPath, entry);
    const Context& context = Ctx();
    if (context.diagnostics_handler == nullptr) return;
    // The entry as written, without the CR LF that ends its last line.
    const std::string text = entry.substr(0, entry.size() - 2);
    const std::string code(record.Code);
    context.diagnostics_handler(code.c_str(), result, text.c_str(), context.diagnostics_context);
}

bool AppendToFile(const std::string& path, std::string_view text) {
    // The kind of file is checked at the first append to a path in the
    // session and again after any failure.
    std::vector<std::string>& known = Ctx().regular_output_files;
    const auto found = std::find(known.begin(), known.end(), path);
    const bool regular = found != known.end();
    const auto check = regular ? platform::AppendCheck::KnownRegularFile : platform::AppendCheck::KindOfFile;
    if (platform::AppendBytes(path, text, check)) {
        if (!regular) known.push_back(path);
        return true;
    }
    if (regular) known.erase(found);
    ShowMessage(WriteFailedMessage(path));
    return false;
}

bool AppendLinesToFile(const std::string& path, const TextList& lines) {
    std::string text;
    for (const std::string& line : lines) AddLine(text, line);
    return AppendToFile(path, text);
}

bool AcceptLine(Record& record, std::string_view line) {
    const SessionState& session = Session();
    std::string& bytes = record.Line;
    if (bytes.data() != line.data()) bytes.assign(line);
    bytes += "\r\n";
    const bool written = AppendForSession(session.FciPath, bytes);
    if (!written) {
        // The record is refused; its entry tells which record was lost.
        record.ErrorList.push_back(std::string(texts::kWriteFailedError) +
                                   platform::PathForMessage(session.FciPath));
    }
    if (!record.ErrorList.empty() || !record.ObservationList.empty()) {
        WriteErrorEntry(record, BuildErrorEntry(record), written ? 0 : -1);
    }
    return written;
}

void FlushRecordDiagnostics(Record& record, std::int32_t result) {
    if (record.ErrorList.empty() && record.ObservationList.empty()) return;
    WriteErrorEntry(record, BuildErrorEntry(record), result);
}

}  // namespace corvella

extern "C" CORVELLA_API void CORVELLA_CALL Trata_FCI(const char* line) {
    corvella::Serialized([&] {
        if (!corvella::RequireSession()) return;
        std::string bytes(corvella::HostText(line));
        bytes += "\r\n";
        corvella::AppendToFile(corvella::Session().FciPath, bytes);
    });
}
