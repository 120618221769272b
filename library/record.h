// The record in progress, its log lines, and the text a host hands over.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "record_table.h"

namespace corvella {

using TextList = std::vector<std::string>;

// One line of a record's log: the header line, or a field's label (padded
// with blanks to label_width), the value received and the value formatted.
// Kept as views, so that an accepted record without observations never
// builds its log text; LogLineText makes the text when an entry needs it.
struct LogLine {
    std::string_view Label;  // the whole line for a header
    std::size_t LabelWidth = 0;
    std::string_view Received;
    std::string_view Formatted;
    bool Header = false;
};
std::string LogLineText(const LogLine& line);

// The record in progress: RecordLog, ErrorList and ObservationList, plus
// its line, into which its fields are formatted. Records are leased from the
// context (context.h) and keep their buffers' capacity from one record to
// the next, so that an accepted record without observations allocates
// nothing.
struct Record {
    std::string_view Code;  // for the host's diagnostics handler
    std::vector<LogLine> RecordLog;
    TextList ErrorList;        // errors: any entry rejects the record
    TextList ObservationList;  // warnings: never reject the record
    std::string Line;
    std::vector<std::string_view> Fields;  // the formatted fields, views of Line

    // Empties the lists; buffers keep their capacity.
    void Clear() noexcept;
};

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

}  // namespace corvella
