// Small text helpers the whole command line shares: ASCII digits and case,
// trimming, and splitting a text into its lines.
#pragma once

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "text_lines.h"

namespace corvella::cli {

constexpr bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// A few bytes to look for in every cell of a file, each tested with one
// load (find_first_of would search the set once per character).
class ByteSet {
  public:
    constexpr explicit ByteSet(std::string_view members) {
        for (const char c : members) in_[static_cast<unsigned char>(c)] = true;
    }
    constexpr bool Has(char c) const { return in_[static_cast<unsigned char>(c)]; }
    constexpr bool AnyIn(std::string_view text) const {
        return std::any_of(text.begin(), text.end(), [this](char c) { return Has(c); });
    }
    constexpr bool AllIn(std::string_view text) const {
        return std::all_of(text.begin(), text.end(), [this](char c) { return Has(c); });
    }

  private:
    std::array<bool, 256> in_{};
};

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
inline constexpr ByteSet kCodeMarks("./- ");

// code without its group marks.
inline std::string WithoutMarks(std::string_view code) {
    std::string out;
    out.reserve(code.size());
    for (const char c : code)
        if (!kCodeMarks.Has(c)) out += c;
    return out;
}

// The text without the characters of blanks at either end. (A loop, not
// find_first_not_of: it runs on every cell.)
constexpr std::string_view Trimmed(std::string_view s, std::string_view blanks = " \t\r\n") {
    const auto is_blank = [blanks](char c) {
        for (const char blank : blanks)
            if (c == blank) return true;
        return false;
    };
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

using corvella::text::ForEachLine;

}  // namespace corvella::cli
