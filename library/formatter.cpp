// Character filters and the field formatter every record field passes
// through: clean, cut to width (an overflow is an observation, never an
// error), close with "|" and log the value before and after.
#include "formatter.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>

#include "context.h"
#include "field_cleaning.h"
#include "texts.h"

namespace corvella {

namespace {

template <typename Keep>
std::string Filter(std::string_view s, Keep keep) {
    std::string kept;
    kept.reserve(s.size());
    for (char c : s) {
        if (keep(c)) kept.push_back(c);
    }
    return kept;
}

// The label padded with blanks to its log width, for an overflow note.
std::string PaddedLabel(std::string_view label, std::size_t width) {
    std::string padded(label);
    if (padded.size() < width) padded.resize(width, ' ');
    return padded;
}

// Steps shared by both formatters once the value has been cleaned into
// [start, end): cut, close with "|" and log. The log line is kept as views
// and built only if the record's entry is written.
std::string_view CutLogAndClose(Record& record, std::string_view received, char* start, char* end,
                                std::size_t width, std::string_view label, std::size_t label_width) {
    std::size_t length = static_cast<std::size_t>(end - start);
    if (length > width) {
        std::string note = PaddedLabel(label, label_width);
        note += '\t';
        note += texts::kOverflowPermitted;
        note += std::to_string(width);
        note += texts::kOverflowPassed;
        note += std::to_string(length);
        record.ObservationList.push_back(std::move(note));
        length = width;
    }
    start[length] = '|';
    const std::string_view formatted(start, length + 1);
    record.RecordLog.push_back(LogLine{label, label_width, received, formatted, false});
    return formatted;
}

}  // namespace

std::string StripInvalidChars(std::string_view s) { return Filter(s, IsAllowedChar); }

std::string KeepNumericChars(std::string_view s) { return Filter(s, IsNumericChar); }

std::string_view FormatTextField(Record& record, std::string_view received, char* out, std::int32_t width,
                                 std::string_view label, std::size_t label_width) {
    if (width <= 0) return {};
    char* const end = cleaning::CleanTextInto(received, out);
    return CutLogAndClose(record, received, out, end, static_cast<std::size_t>(width), label, label_width);
}

std::string_view FormatNumericField(Record& record, std::string_view received, char* out, std::uint8_t width,
                                    std::string_view label, std::size_t label_width) {
    if (width == 0) return {};
    char* const end = cleaning::CleanNumberInto(received, out);
    return CutLogAndClose(record, received, out, end, width, label, label_width);
}

}  // namespace corvella
