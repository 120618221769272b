#include "input/number_text.h"

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "language/translation.h"
#include "text/text_helpers.h"

namespace corvella::cli {

namespace {

// What a plain number holds: digits and its marks.
constexpr ByteSet kNumberCharacters("0123456789.,");

std::string_view TrimBlanks(std::string_view s) { return Trimmed(s, " \t"); }

char SeparatorOf(DecimalMark mark) { return mark == DecimalMark::Comma ? ',' : '.'; }
DecimalMark MarkOf(char separator) { return separator == ',' ? DecimalMark::Comma : DecimalMark::Point; }
char OtherSeparator(char separator) { return separator == ',' ? '.' : ','; }

// "1.234.567" with '.' as grouping: groups of three after a first group of
// one to three digits. Gives the digits without the separators.
std::optional<std::string> Ungroup(std::string_view text, char grouping) {
    if (text.find(grouping) == std::string_view::npos) {
        if (!AllDigits(text)) return std::nullopt;
        return std::string(text);
    }
    std::vector<std::string_view> groups;
    std::size_t start = 0;
    for (std::size_t at = 0; at <= text.size(); ++at) {
        if (at == text.size() || text[at] == grouping) {
            groups.push_back(text.substr(start, at - start));
            start = at + 1;
        }
    }
    std::string digits;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const std::size_t length = groups[i].size();
        // A grouped number does not start with 0 ("0.617" is no thousands).
        const bool fits =
            i == 0 ? groups.size() == 1 || (length >= 1 && length <= 3 && groups[0][0] != '0') : length == 3;
        if (!fits || !AllDigits(groups[i])) return std::nullopt;
        digits += groups[i];
    }
    return digits;
}

void DropLeadingZeros(std::string& digits) {
    std::size_t zeros = 0;
    while (zeros < digits.size() && digits[zeros] == '0') ++zeros;
    if (zeros == digits.size()) {
        digits = "0";
    } else {
        digits.erase(0, zeros);
    }
}

ParsedNumber Failure(std::string message) {
    ParsedNumber parsed;
    parsed.error = std::move(message);
    return parsed;
}

// Splits at the decimal separator (at most one) and ungroups the integer part.
ParsedNumber Read(std::string_view text, char decimal) {
    const char grouping = OtherSeparator(decimal);
    const std::size_t decimal_at = text.find(decimal);
    std::string_view integer_part = text.substr(0, decimal_at);
    std::string_view decimal_part;
    if (decimal_at != std::string_view::npos) {
        decimal_part = text.substr(decimal_at + 1);
        if (decimal_part.empty() || !AllDigits(decimal_part)) {
            return Failure(Fill(Tr("the decimals after '{1}' are not digits"), {std::string(1, decimal)}));
        }
    }
    ParsedNumber parsed;
    if (integer_part.empty()) {
        parsed.reading.integer_digits = "0";
    } else if (auto digits = Ungroup(integer_part, grouping)) {
        parsed.reading.integer_digits = std::move(*digits);
    } else {
        return Failure(Fill(Tr("'{1}' does not group the digits in threes"), {std::string(1, grouping)}));
    }
    // "0012,30" is 12,30: the zeros a number column's format adds mean nothing.
    DropLeadingZeros(parsed.reading.integer_digits);
    parsed.reading.decimal_digits = std::string(decimal_part);
    return parsed;
}

// "R$ 1.234,56": the currency sign is no part of the number.
std::string_view WithoutCurrency(std::string_view text) {
    if (text.starts_with("R$")) text.remove_prefix(2);
    return TrimBlanks(text);
}

// The blanks people (and spreadsheets) put between groups of digits: the
// blank, the no-break space and the narrow no-break space.
constexpr std::string_view kGroupBlanks[] = {" ", "\xC2\xA0", "\xE2\x80\xAF"};

// "1 234,56" -> "1234,56" when the blanks separate groups of three digits;
// the text as it is otherwise (and then it is no number).
std::string WithoutGroupBlanks(std::string_view text) {
    std::string out;
    std::size_t group = 0;  // digits since the last blank or other character
    bool blank_seen = false;
    bool group_open = false;  // a group after a blank, still to end with three digits
    for (std::size_t at = 0; at <= text.size();) {
        std::size_t blank = 0;
        for (std::string_view candidate : kGroupBlanks) {
            if (text.substr(at).starts_with(candidate)) blank = candidate.size();
        }
        const bool digit = at < text.size() && text[at] >= '0' && text[at] <= '9';
        if (digit) {
            out += text[at++];
            ++group;
            continue;
        }
        // A group ends: after a blank it must have exactly three digits.
        if (group_open && group != 3) return std::string(text);
        group_open = false;
        if (at == text.size()) break;
        if (blank == 0) {
            out += text[at++];
            group = 0;
            continue;
        }
        // A blank follows one to three digits of the first group, or a full
        // later group, and comes before a digit.
        const bool follows_group = blank_seen ? group == 3 : group >= 1 && group <= 3;
        const bool digit_next =
            at + blank < text.size() && text[at + blank] >= '0' && text[at + blank] <= '9';
        if (!follows_group || !digit_next) return std::string(text);
        blank_seen = true;
        group_open = true;
        group = 0;
        at += blank;
    }
    return out;
}

}  // namespace

std::string TwoDecimalsWithComma(double value) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", value);
    std::string out(text);
    std::replace(out.begin(), out.end(), '.', ',');
    return out;
}

std::string NumberReading::LibraryForm() const {
    return decimal_digits.empty() ? integer_digits : integer_digits + "," + decimal_digits;
}

double NumberReading::Value() const {
    // The digits as one integer over a power of ten: when both are exact in
    // a double, the one division is rounded correctly, as strtod rounds
    // (which, with a long double reader, is slow in WebAssembly).
    constexpr double kExactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    constexpr std::size_t kExactDigits = 15;  // below 2^53
    // Only where doubles are computed as doubles: x87 code (32-bit x86
    // without SSE2) rounds the quotient twice.
    constexpr bool kDoubleArithmetic = FLT_EVAL_METHOD == 0;
    if (kDoubleArithmetic && integer_digits.size() + decimal_digits.size() <= kExactDigits &&
        decimal_digits.size() < std::size(kExactPowers)) {
        std::uint64_t digits = 0;
        for (const char c : integer_digits) digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
        for (const char c : decimal_digits) digits = digits * 10 + static_cast<std::uint64_t>(c - '0');
        return static_cast<double>(digits) / kExactPowers[decimal_digits.size()];
    }
    const std::string c_form =
        decimal_digits.empty() ? integer_digits : integer_digits + "." + decimal_digits;
    return std::strtod(c_form.c_str(), nullptr);
}

ParsedNumber ParseNumber(std::string_view given, DecimalMark mark) {
    // Most values are digits and separators only: no blanks or currency to
    // take away first.
    const bool plain = !given.empty() && kNumberCharacters.AllIn(given);
    const std::string ungrouped =
        plain ? std::string() : WithoutGroupBlanks(WithoutCurrency(TrimBlanks(given)));
    std::string_view text = plain ? given : std::string_view(ungrouped);
    if (text.empty()) return Failure(Tr("empty"));
    if (text.front() == '-') return Failure(Tr("a negative value has no place in an FCI"));
    if (text.front() == '+') text.remove_prefix(1);
    if (text.empty() || !kNumberCharacters.AllIn(text)) {
        return Failure(Tr("not a number"));
    }
    const auto commas = std::count(text.begin(), text.end(), ',');
    const auto points = std::count(text.begin(), text.end(), '.');
    if (commas == 0 && points == 0) return Read(text, ',');

    if (commas > 0 && points > 0) {
        // Both present: the last one separates the decimals.
        const char decimal = text[text.find_last_of(".,")];
        if (mark != DecimalMark::Auto && decimal != SeparatorOf(mark)) {
            return Failure(Fill(Tr("its decimal separator is '{1}', not the file's '{2}'"),
                                {std::string(1, decimal), std::string(1, SeparatorOf(mark))}));
        }
        ParsedNumber parsed = Read(text, decimal);
        if (!parsed.error) parsed.evidence = MarkOf(decimal);
        return parsed;
    }

    const char separator = commas > 0 ? ',' : '.';
    if (mark != DecimalMark::Auto) return Read(text, SeparatorOf(mark));
    if (std::max(commas, points) > 1) {
        // Only grouping repeats: "1.234.567" has no decimals.
        ParsedNumber parsed = Read(text, OtherSeparator(separator));
        if (!parsed.error) parsed.evidence = MarkOf(OtherSeparator(separator));
        return parsed;
    }
    const std::size_t at = text.find(separator);
    const std::string_view before = text.substr(0, at);
    const std::size_t digits_after = text.size() - at - 1;
    const bool could_group = digits_after == 3 && !before.empty() && before.size() <= 3 && before != "0";
    ParsedNumber parsed = Read(text, separator);
    if (parsed.error) return parsed;
    if (could_group) {
        parsed.ambiguous = true;
    } else {
        parsed.evidence = MarkOf(separator);
    }
    return parsed;
}

}  // namespace corvella::cli
