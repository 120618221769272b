// Internal interface of the library: the session state, the record in
// progress, the record-type table, the field formatter, the two ends of every
// record and the report. The exported C functions in corvella.h are built on
// these. All mutable state lives in one Context (context.h).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "record_table.h"

namespace corvella {

using TextList = std::vector<std::string>;

// How the records of one type of the layout fared in the session; the
// type's facts are in kRecordTypes, at the same position.
struct RecordTypeEntry {
    std::string Code;             // as counted in the register of record types
    std::int32_t OkCount = 0;     // lines appended to the FCI file
    std::int32_t ErrorCount = 0;  // records rejected
    std::int32_t ObsCount = 0;    // records that carried observations
};

using RecordTypeTable = std::array<RecordTypeEntry, kRecordTypeCount>;

// The session: whether one is open, its paths (absolute, fixed when it
// started) and the record-type table with its counters.
struct SessionState {
    bool Started = false;
    std::string ErrorPath, FciPath, LogPath;
    std::string CfopPath, MunicipioPath, NcmPath, PaisPath;
    RecordTypeTable RecordTypes;
};

// One line of a record's log: the header line, or a field's label (padded
// with blanks to label_width), the value received and the value formatted.
// Kept as views, so that an accepted record without observations never
// builds its log text; LogLineText makes the text when an entry needs it.
struct LogLine {
    std::string_view label;  // the whole line for a header
    std::size_t label_width = 0;
    std::string_view received;
    std::string_view formatted;
    bool header = false;
};
std::string LogLineText(const LogLine& line);

// The record in progress: RecordLog, ErrorList and ObservationList, plus
// its line, into which its fields are formatted. Records are leased from the
// context (context.h) and keep their buffers' capacity from one record to
// the next, so that an accepted record without observations allocates
// nothing.
struct Record {
    std::string_view code;  // for the host's diagnostics handler
    std::vector<LogLine> RecordLog;
    TextList ErrorList;        // errors: any entry rejects the record
    TextList ObservationList;  // warnings: never reject the record
    std::string line;
    std::vector<std::string_view> fields;  // the formatted fields, views of line

    // Empties the lists; buffers keep their capacity.
    void Clear() noexcept;
};

SessionState& Session();

// NULL from a host is the empty text.
inline std::string_view HostText(const char* text) {
    return text == nullptr ? std::string_view{} : std::string_view{text};
}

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

// The session's counters, zero for every record type.
void SetUpRecordTypeTable();

// Character filters (the rules are in record_table.h) and the field formatter.
std::string StripInvalidChars(std::string_view s);
std::string KeepNumericChars(std::string_view s);
// Writes the field received from the host at out, cleaned, cut to width
// (noting an overflow in the record's observations) and closed with "|";
// logs it under label, padded with blanks to label_width; answers the
// formatted field, a view of out. out has room for received.size() + 1
// characters. received and out must outlive the record (its log points
// into both). Width 0 gives the empty field and no log line.
std::string_view FormatTextField(Record& record, std::string_view received, char* out, std::int32_t width,
                                 std::string_view label, std::size_t label_width = 0);
std::string_view FormatNumericField(Record& record, std::string_view received, char* out, std::uint8_t width,
                                    std::string_view label, std::size_t label_width = 0);

// The two ends of every record.
//
// AcceptLine appends the record's line to the FCI file as one whole line or
// not at all. When it cannot, the record gets an error naming the failed
// write. The record's entry (errors, observations) then goes to the error
// file and to the host's diagnostics handler. True when the line is in the
// file.
bool AcceptLine(Record& record, std::string_view line);
// Writes a rejected record's entry (or the start notices) to the error file.
void FlushRecordDiagnostics(Record& record, std::int32_t result = -1);

// The error-file entry of a record: its lines, each ended by CR LF.
std::string BuildErrorEntry(const Record& record);
// Appends an entry to the error file and hands it to the diagnostics handler.
void WriteErrorEntry(const Record& record, const std::string& entry, std::int32_t result);

// Appends text (whole lines, each ended by CR LF) to a file, whole or not at
// all; shows the write-failure message on failure.
bool AppendToFile(const std::string& path, std::string_view text);
// Appends each line followed by CR LF, in the same way.
bool AppendLinesToFile(const std::string& path, const TextList& lines);

// Statistics report written at the end of a session.
void WriteStatisticsReport();
std::string FormatRowPercentage(std::int64_t errors, std::int64_t decided, char separator);
std::string FormatTotalPercentage(std::int64_t errors, std::int64_t decided, char separator);

// Reference tables are cached per session; the cache goes with the session.
enum TableIndex { kCfopTable, kNcmTable, kPaisTable, kMunicipioTable, kTableCount };
void DropReferenceTables();
// What the reference validators answer for argument (a code followed by one
// separator character), for a caller that holds the library's lock.
bool ReferenceCodeExists(TableIndex table, std::string_view argument);

}  // namespace corvella
