// Character filters and the field formatter every record field passes
// through: clean, cut to width (an overflow is an observation, never an
// error), close with "|" and log the value before and after.
#include <algorithm>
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

// Steps shared by both formatters once the value has been cleaned.
void CutLogAndClose(std::string& value, std::string_view received, std::size_t width,
                    std::string_view label) {
    SessionState& session = Session();
    if (value.size() > width) {
        std::string note(label);
        note += '\t';
        note += texts::kOverflowPermitted;
        note += std::to_string(width);
        note += texts::kOverflowPassed;
        note += std::to_string(value.size());
        session.ObservationList.push_back(std::move(note));
        value.resize(width);
    }
    value += '|';
    // Sized up front: the log line is built for every field of every record.
    std::string line;
    line.reserve(1 + label.size() + 1 + received.size() + 4 + value.size());
    line += '\t';
    line += label;
    line += '\t';
    line += received;
    line += " -> ";
    line += value;
    session.RecordLog.push_back(std::move(line));
}

}  // namespace

bool IsAllowedChar(char c) {
    const auto code = static_cast<unsigned char>(c);
    return code > 31 && c != '!' && c != '|';
}

bool IsNumericChar(char c) { return (c >= '0' && c <= '9') || c == ','; }

std::string StripInvalidChars(std::string_view s) { return Filter(s, IsAllowedChar); }

std::string KeepNumericChars(std::string_view s) { return Filter(s, IsNumericChar); }

void FormatTextField(std::string& value, std::int32_t width, std::string_view label) {
    if (width <= 0) {
        value.clear();
        return;
    }
    const std::string received = value;
    // Cleaned in place (the same as StripInvalidChars of the trimmed value),
    // so that no second copy is made per field.
    value.erase(value.begin(), std::find_if_not(value.begin(), value.end(), IsBlankOrControl));
    std::erase_if(value, [](char c) { return !IsAllowedChar(c); });
    CutLogAndClose(value, received, static_cast<std::size_t>(width), label);
}

void FormatNumericField(std::string& value, std::uint8_t width, std::string_view label) {
    if (width == 0) {
        value.clear();
        return;
    }
    const std::string received = value;
    std::erase_if(value, [](char c) { return !IsNumericChar(c); });  // KeepNumericChars, in place
    CutLogAndClose(value, received, width, label);
}

}  // namespace corvella
