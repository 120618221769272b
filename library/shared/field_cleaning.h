// Cleaning a field's value the way the FCI file holds it: a text field
// loses its leading blanks and control characters, then every character it
// may not hold (the rules are in record_table.h); a numeric field keeps its
// digits and commas. The library cleans every field it receives this way,
// and the command line cleans a text field the same way before cutting it
// to width, so that its cut keeps what the library would keep. Internal to
// this project; std only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "record_table.h"

namespace corvella::cleaning {

// Every byte's answer to one character test, so that a scan costs one
// load per character.
template <bool (*Test)(char)>
inline constexpr std::array<bool, 256> kClass = [] {
    std::array<bool, 256> answers{};
    for (int code = 0; code < 256; ++code) answers[code] = Test(static_cast<char>(code));
    return answers;
}();

template <bool (*Test)(char)>
constexpr bool InClass(char c) {
    return kClass<Test>[static_cast<unsigned char>(c)];
}

// The length of the run at the start of text that passes Test, one
// character at a time.
template <bool (*Test)(char)>
std::size_t Run(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && InClass<Test>(text[at])) ++at;
    return at;
}

// The length of the run at the start of text in which every character may
// stand in a text field. Eight characters at a time: a word passes when none
// of its bytes is below 32, "!" or "|" (bytes of 128 and up always pass).
inline std::size_t AllowedRun(std::string_view text) {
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
    return at + Run<IsAllowedChar>(text.substr(at));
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

// A text field's value cleaned into out (room for value.size() bytes);
// answers where it ends. Only ASCII bytes are ever taken out, so a UTF-8
// value stays UTF-8 and a Windows-1252 one stays the same text.
inline char* CleanTextInto(std::string_view value, char* out) {
    std::size_t first = 0;
    while (first < value.size() && IsBlankOrControl(value[first])) ++first;
    return CopyKept<IsAllowedChar, AllowedRun>(value.substr(first), out);
}

// A text field's value cleaned onto the end of out.
inline void AppendCleanText(std::string_view value, std::string& out) {
    std::size_t first = 0;
    while (first < value.size() && IsBlankOrControl(value[first])) ++first;
    value.remove_prefix(first);
    while (!value.empty()) {
        const std::size_t kept = AllowedRun(value);
        out.append(value.data(), kept);
        value.remove_prefix(kept);
        while (!value.empty() && !InClass<IsAllowedChar>(value.front())) value.remove_prefix(1);
    }
}

inline std::string CleanText(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    AppendCleanText(value, out);
    return out;
}

// A numeric field's value cleaned into out (room for value.size() bytes).
inline char* CleanNumberInto(std::string_view value, char* out) {
    return CopyKept<IsNumericChar>(value, out);
}

}  // namespace corvella::cleaning
