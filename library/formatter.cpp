// Character filters and the field formatter every record field passes
// through: clean, cut to width (an overflow is an observation, never an
// error), close with "|" and log the value before and after.
#include <algorithm>
#include <iterator>
#include <string>

#include "Unit_Validacao_FCI.h"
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

// Steps shared by both formatters once the value has been cleaned. The log
// line is kept as views and built only if the record's entry is written.
void CutLogAndClose(Record& record, std::string_view received, std::string& value, std::size_t width,
                    std::string_view label, std::size_t label_width) {
    if (value.size() > width) {
        std::string note = PaddedLabel(label, label_width);
        note += '\t';
        note += texts::kOverflowPermitted;
        note += std::to_string(width);
        note += texts::kOverflowPassed;
        note += std::to_string(value.size());
        record.ObservationList.push_back(std::move(note));
        value.resize(width);
    }
    value += '|';
    record.RecordLog.push_back(LogLine{label, label_width, received, value, false});
}

}  // namespace

bool IsAllowedChar(char c) {
    const auto code = static_cast<unsigned char>(c);
    return code > 31 && c != '!' && c != '|';
}

bool IsNumericChar(char c) { return (c >= '0' && c <= '9') || c == ','; }

std::string StripInvalidChars(std::string_view s) { return Filter(s, IsAllowedChar); }

std::string KeepNumericChars(std::string_view s) { return Filter(s, IsNumericChar); }

void FormatTextField(Record& record, std::string_view received, std::string& formatted, std::int32_t width,
                     std::string_view label, std::size_t label_width) {
    formatted.clear();
    if (width <= 0) return;
    // The same as StripInvalidChars of the value trimmed at its start.
    const auto first = std::find_if_not(received.begin(), received.end(), IsBlankOrControl);
    std::copy_if(first, received.end(), std::back_inserter(formatted), IsAllowedChar);
    CutLogAndClose(record, received, formatted, static_cast<std::size_t>(width), label, label_width);
}

void FormatNumericField(Record& record, std::string_view received, std::string& formatted, std::uint8_t width,
                        std::string_view label, std::size_t label_width) {
    formatted.clear();
    if (width == 0) return;
    std::copy_if(received.begin(), received.end(), std::back_inserter(formatted), IsNumericChar);
    CutLogAndClose(record, received, formatted, width, label, label_width);
}

}  // namespace corvella
