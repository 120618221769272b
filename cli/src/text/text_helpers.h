// Small text helpers the whole command line shares: ASCII digits and case,
// trimming, and splitting a text into its lines.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>

#include "text_lines.h"

namespace corvella::cli {

constexpr bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// True when every character is a digit 0-9 (also for the empty text).
constexpr bool AllDigits(std::string_view s) { return std::all_of(s.begin(), s.end(), IsAsciiDigit); }
// True for one digit or more, nothing else.
constexpr bool IsDigitString(std::string_view s) { return !s.empty() && AllDigits(s); }

constexpr char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
// The text with A-Z (a-z) changed; other bytes, accented letters among
// them, as they are.
inline std::string AsciiLower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = AsciiLower(c);
    return out;
}
inline std::string AsciiUpper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = AsciiUpper(c);
    return out;
}

// What people put between the groups of a code's characters: dots, a
// slash, hyphens and blanks ("47.318.562/0001-41", "8407.34.90"). The
// library keeps only a numeric code's digits anyway; the checks before it
// need the digits alone.
inline constexpr std::string_view kCodeMarks = "./- ";

// code without its group marks.
inline std::string WithoutMarks(std::string_view code) {
    std::string out;
    for (const char c : code)
        if (kCodeMarks.find(c) == std::string_view::npos) out += c;
    return out;
}

// The text without the characters of blanks at either end.
constexpr std::string_view Trimmed(std::string_view s, std::string_view blanks = " \t\r\n") {
    const auto first = s.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

using corvella::text::ForEachLine;

}  // namespace corvella::cli
