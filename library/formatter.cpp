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

// The length of the run at the start of text in which every character may
// stand in a text field. Eight characters at a time: a word passes when none
// of its bytes is below 32, "!" or "|" (bytes of 128 and up always pass).
std::size_t AllowedRun(std::string_view text) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHighs = 0x8080808080808080ull;
    const auto has_zero_byte = [](std::uint64_t word) { return ((word - kOnes) & ~word & kHighs) != 0; };
    std::size_t at = 0;
    for (; at + 8 <= text.size(); at += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + at, 8);
        const bool below_32 = ((word - 32 * kOnes) & ~word & kHighs) != 0;
        if (below_32 || has_zero_byte(word ^ ('!' * kOnes)) || has_zero_byte(word ^ ('|' * kOnes))) break;
    }
    while (at < text.size() && InClass<IsAllowedChar>(text[at])) ++at;
    return at;
}

// The length of the run at the start of text that passes Test, one
// character at a time.
template <bool (*Test)(char)>
std::size_t Run(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && InClass<Test>(text[at])) ++at;
    return at;
}

// Copies the characters of text that pass Test to out and answers where the
// copy ends. Values are usually clean: runs of kept characters (measured by
// RunOf) are copied whole, not one by one.
template <bool (*Test)(char), std::size_t (*RunOf)(std::string_view) = Run<Test>>
char* CopyKept(std::string_view text, char* out) {
    while (!text.empty()) {
        const std::size_t kept = RunOf(text);
        std::memcpy(out, text.data(), kept);
        out += kept;
        text.remove_prefix(kept);
        while (!text.empty() && !InClass<Test>(text.front())) text.remove_prefix(1);
    }
    return out;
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
    // The same as StripInvalidChars of the value trimmed at its start.
    std::size_t first = 0;
    while (first < received.size() && IsBlankOrControl(received[first])) ++first;
    char* const end = CopyKept<IsAllowedChar, AllowedRun>(received.substr(first), out);
    return CutLogAndClose(record, received, out, end, static_cast<std::size_t>(width), label, label_width);
}

std::string_view FormatNumericField(Record& record, std::string_view received, char* out, std::uint8_t width,
                                    std::string_view label, std::size_t label_width) {
    if (width == 0) return {};
    char* const end = CopyKept<IsNumericChar>(received, out);
    return CutLogAndClose(record, received, out, end, width, label, label_width);
}

}  // namespace corvella
