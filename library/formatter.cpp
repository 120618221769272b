// Character filters and the field formatter every record field passes
// through: clean, cut to width (an overflow is an observation, never an
// error), close with "|" and log the value before and after.
#include <algorithm>
#include <array>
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

// Every byte's answer to one character test, so that a scan costs one
// load per character.
template <bool (*Test)(char)>
constexpr std::array<bool, 256> kClass = [] {
    std::array<bool, 256> answers{};
    for (int code = 0; code < 256; ++code) answers[code] = Test(static_cast<char>(code));
    return answers;
}();

template <bool (*Test)(char)>
bool InClass(char c) {
    return kClass<Test>[static_cast<unsigned char>(c)];
}

// Appends the characters of text that pass Test. Values are usually clean:
// runs of kept characters are appended whole, not one by one.
template <bool (*Test)(char)>
void CopyKept(std::string_view text, std::string& out) {
    const char* run = text.data();
    const char* const end = run + text.size();
    while (run != end) {
        const char* dropped = run;
        while (dropped != end && InClass<Test>(*dropped)) ++dropped;
        out.append(run, dropped);
        if (dropped == end) break;
        run = dropped + 1;
        while (run != end && !InClass<Test>(*run)) ++run;
    }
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

std::string StripInvalidChars(std::string_view s) { return Filter(s, IsAllowedChar); }

std::string KeepNumericChars(std::string_view s) { return Filter(s, IsNumericChar); }

void FormatTextField(Record& record, std::string_view received, std::string& formatted, std::int32_t width,
                     std::string_view label, std::size_t label_width) {
    formatted.clear();
    if (width <= 0) return;
    // The same as StripInvalidChars of the value trimmed at its start.
    std::size_t first = 0;
    while (first < received.size() && IsBlankOrControl(received[first])) ++first;
    CopyKept<IsAllowedChar>(received.substr(first), formatted);
    CutLogAndClose(record, received, formatted, static_cast<std::size_t>(width), label, label_width);
}

void FormatNumericField(Record& record, std::string_view received, std::string& formatted, std::uint8_t width,
                        std::string_view label, std::size_t label_width) {
    formatted.clear();
    if (width == 0) return;
    CopyKept<IsNumericChar>(received, formatted);
    CutLogAndClose(record, received, formatted, width, label, label_width);
}

}  // namespace corvella
