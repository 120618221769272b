// Internal interface of the library: the session state, the record-type
// table, the field formatter, the two ends of every record and the report.
// The exported C functions in corvella.h are built on these.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace corvella {

using TextList = std::vector<std::string>;

// One record type of the layout and how its records fared in the session.
struct RecordTypeEntry {
    std::string Code;             // four characters, or empty in unused slots
    std::string Block;            // first character of Code
    std::int32_t OkCount = 0;     // lines appended to the FCI file
    std::int32_t ErrorCount = 0;  // records rejected
    std::int32_t ObsCount = 0;    // records that carried observations
    bool Mandatory = false;       // the file needs at least one
    std::string Occurrence;       // "1" once per file, "V" any number
};

inline constexpr int kRecordTypeSlots = 162;
using RecordTypeTable = std::array<RecordTypeEntry, kRecordTypeSlots>;

// The library's single process-wide state.
struct SessionState {
    bool Started = false;
    std::string ErrorPath, FciPath, LogPath;
    std::string CfopPath, MunicipioPath, NcmPath, PaisPath;
    TextList RecordLog;        // header and field lines of the record in progress
    TextList ErrorList;        // errors: any entry rejects the record
    TextList ObservationList;  // warnings: never reject the record
    RecordTypeTable RecordTypes;
};

SessionState& Session();

// NULL from a host is the empty text.
inline std::string_view HostText(const char* text) {
    return text == nullptr ? std::string_view{} : std::string_view{text};
}

// Blanks and control characters: the codes 0 to 32.
inline bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 32; }

// Trimming: every blank or control character removed at both ends.
inline std::string_view TrimBlanksAndControls(std::string_view s) {
    while (!s.empty() && IsBlankOrControl(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlankOrControl(s.back())) s.remove_suffix(1);
    return s;
}

// Hands a message to the host's handler, or to the platform's message box.
void ShowMessage(std::string_view text);

// True while a session is open; otherwise shows the "-0" notice.
bool RequireSession();

// Empties RecordLog, ErrorList and ObservationList: the record in progress.
void ClearRecordLists() noexcept;

// Record-type table.
std::int32_t FindRecordType(std::string_view code);
void SetUpRecordTypeTable();

// Character filters and the field formatter.
bool IsAllowedChar(char c);
bool IsNumericChar(char c);
std::string StripInvalidChars(std::string_view s);
std::string KeepNumericChars(std::string_view s);
// Cleans, cuts to width (noting an overflow), appends "|" and logs the field.
void FormatTextField(std::string& value, std::int32_t width, std::string_view label);
void FormatNumericField(std::string& value, std::uint8_t width, std::string_view label);

// The two ends of every record. AcceptLine appends the line to the FCI file
// (and the record's observations to the error file) and answers whether the
// line reached the FCI file. Both empty the three lists.
bool AcceptLine(std::string_view line);
void FlushRecordDiagnostics();

// Appends lines to a file, showing the write-failure message on failure.
bool AppendToFile(const std::string& path, const TextList& lines);

// Statistics report written at the end of a session.
void WriteStatisticsReport();
std::string FormatRowPercentage(std::int64_t errors, std::int64_t decided, char separator);
std::string FormatTotalPercentage(std::int64_t errors, std::int64_t decided, char separator);

// Reference tables are cached per session; the cache goes with the session.
void DropReferenceTables();

// Runs the body of an export so that no exception reaches the host (only
// running out of memory can raise one): the record in progress is dropped,
// and the export gives its failure value.

template <typename Result, typename Body>
Result Guarded(Result failure, Body&& body) noexcept {
    try {
        return body();
    } catch (...) {
        ClearRecordLists();
        return failure;
    }
}

// A validator's answer: an exception inside one means "invalid". The record
// a writer is checking with it is left alone.
template <typename Body>
std::uint8_t GuardedAnswer(Body&& body) noexcept {
    try {
        return body() ? 1 : 0;
    } catch (...) {
        return 0;
    }
}

template <typename Body>
void Guarded(Body&& body) noexcept {
    try {
        body();
    } catch (...) {
        ClearRecordLists();
    }
}

}  // namespace corvella
