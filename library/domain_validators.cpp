// Validators of codes with a fixed domain. Each copes with the closing "|"
// of a formatted field in its own way; hosts rely on the exact answers for
// bare values and for formatted fields alike.
#include <algorithm>
#include <initializer_list>
#include <optional>

#include "context.h"
#include "corvella.h"
#include "formatter.h"
#include "validators.h"

namespace corvella {

namespace {

// Each entry carries the closing "|", so a lookup key must end with one too; the comparison is of
// whole strings.
constexpr std::string_view kStateCodeTable[] = {
    "MG|", "SP|", "RJ|", "AL|", "AM|", "BA|", "DF|", "MS|", "MT|", "TO|", "AC|", "MA|", "RO|", "RR|",
    "PE|", "RS|", "PA|", "PB|", "CE|", "GO|", "SC|", "ES|", "AP|", "PI|", "RN|", "SE|", "PR|", "EX|"};

// Kept without the separator, unlike the state codes: IsLayoutCode takes it off the argument
// instead.
constexpr std::string_view kLayoutCodeTable[] = {"1.0"};

// A false answer also proves that the text has at least one character, which callers need before
// front(), back() or remove_suffix(1).
bool IsBlank(std::string_view s) { return TrimBlanksAndControls(s).empty(); }

// Leading spaces, an optional sign, one or more decimal digits and nothing
// else, within the range of a signed 32-bit integer.
std::optional<std::int32_t> ReadWholeNumber(std::string_view s) {
    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    // Refuses a sign alone, a trailing blank or a leftover "|": "12" reads as 12, while "12|" and
    // "12 " give no number.
    if (s.empty() || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    std::int64_t magnitude = 0;
    for (char c : s) {
        magnitude = magnitude * 10 + (c - '0');
        // Checked after each digit, so the 64-bit magnitude cannot overflow however long the text
        // is. The bound is 2147483648, one above INT32_MAX, to let "-2147483648" through.
        if (magnitude > std::int64_t{1} << 31) return std::nullopt;
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    // Only a positive 2147483648 can still be out of range here.
    if (value > INT32_MAX) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

bool OneOf(std::int32_t value, std::initializer_list<std::int32_t> allowed) {
    return std::find(allowed.begin(), allowed.end(), value) != allowed.end();
}

}  // namespace

// Bare and formatted values meet in one key: "sp|" is stripped to "sp", raised to "SP" and
// searched as "SP|".
bool IsUf(std::string_view argument) {
    std::string value = StripInvalidChars(argument);
    if (value.empty()) return false;
    std::transform(value.begin(), value.end(), value.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
    std::string key(TrimBlanksAndControls(value));
    key += '|';
    return std::find(std::begin(kStateCodeTable), std::end(kStateCodeTable), key) !=
           std::end(kStateCodeTable);
}

// For "01310100|" the first eight characters are kept, the prefix "013" reads as 13, the whole as
// 1310100 and the tail is "100", so the code is valid. "01310-100" fails because the hyphen is no
// digit.
bool IsCep(std::string_view argument) {
    // Drops the separator after a full-length code and ignores whatever else follows. In a shorter
    // code the "|" stays and makes the whole-number reading fail.
    const std::string_view kept = argument.substr(0, 8);
    if (IsBlank(kept) || TrimBlanksAndControls(kept) == "|") return false;
    const std::optional<std::int32_t> prefix = ReadWholeNumber(kept.substr(0, 3));
    if (!prefix) return false;
    const std::optional<std::int32_t> whole = ReadWholeNumber(kept);
    // The bound itself is refused: "01000000" fails and "01000001" passes.
    if (!whole || *whole <= 1000000) return false;
    // Fewer than eight characters leave no full tail: the code is too short.
    if (kept.size() < 6 || TrimBlanksAndControls(kept.substr(5, 3)).size() < 3) return false;
    return *prefix >= 10 && *prefix <= 999;
}

bool IsLayoutCode(std::string_view argument) {
    if (IsBlank(argument)) return false;
    std::string_view key = argument;
    // Takes off one separator at most: "1.0" and "1.0|" match, "1.0||" does not.
    if (key.back() == '|') key.remove_suffix(1);
    return std::find(std::begin(kLayoutCodeTable), std::end(kLayoutCodeTable), key) !=
           std::end(kLayoutCodeTable);
}

namespace {

// An indicator in a formatted field: its last character is the separator.
bool IsIndicatorBeforeSeparator(std::string_view argument, std::initializer_list<std::int32_t> allowed) {
    if (IsBlank(argument)) return false;
    // The last character goes whatever it is, so "3|" is read as 3, but a bare "3" leaves nothing
    // to read and is refused.
    argument.remove_suffix(1);
    const std::optional<std::int32_t> number = ReadWholeNumber(argument);
    return number && OneOf(*number, allowed);
}

// Only the first digit or comma found decides, wherever it stands: "9|" is judged as 9, and so is
// "95".
bool IsProcessOrigin(std::string_view argument) {
    const std::string numeric = KeepNumericChars(argument);
    if (numeric.empty() || numeric.front() == ',') return false;
    return OneOf(numeric.front() - '0', {0, 1, 2, 9});
}

// Only the first character counts, and it must be "0" or "1".
bool IsZeroOrOneFirst(std::string_view argument) {
    // Keeps front() off an empty text. Leading blanks are not skipped, so " 1" is refused.
    if (IsBlank(argument)) return false;
    return argument.front() == '0' || argument.front() == '1';
}

}  // namespace

}  // namespace corvella

extern "C" {

using corvella::HostText;
using corvella::SerializedAnswer;

// HostText runs inside the body, here and in the exports below, so an exception while reading the
// argument also answers 0.
CORVELLA_API uint8_t CORVELLA_CALL vUF(const char* uf) {
    return SerializedAnswer([&] { return corvella::IsUf(HostText(uf)); });
}

CORVELLA_API uint8_t CORVELLA_CALL vCEP(const char* cep) {
    return SerializedAnswer([&] { return corvella::IsCep(HostText(cep)); });
}

CORVELLA_API uint8_t CORVELLA_CALL vCod_Leiaute(const char* layoutVersion) {
    return SerializedAnswer([&] { return corvella::IsLayoutCode(HostText(layoutVersion)); });
}

// Needs the formatted field: "9|" answers 1, "6|" and a bare "9" answer 0.
CORVELLA_API uint8_t CORVELLA_CALL vInd_tipo_transporte(const char* indicator) {
    return SerializedAnswer([&] {
        return corvella::IsIndicatorBeforeSeparator(HostText(indicator), {0, 1, 2, 3, 4, 5, 9});
    });
}

CORVELLA_API uint8_t CORVELLA_CALL vInd_origem(const char* indicator) {
    return SerializedAnswer([&] {
        return corvella::IsIndicatorBeforeSeparator(HostText(indicator), {0, 1, 2, 3});
    });
}

CORVELLA_API uint8_t CORVELLA_CALL vInd_origem_processo(const char* indicator) {
    return SerializedAnswer([&] { return corvella::IsProcessOrigin(HostText(indicator)); });
}

CORVELLA_API uint8_t CORVELLA_CALL vInd_tipo_operacao(const char* indicator) {
    return SerializedAnswer([&] { return corvella::IsZeroOrOneFirst(HostText(indicator)); });
}

// Same rule as vInd_tipo_operacao: "1" and "1|" both answer 1.
CORVELLA_API uint8_t CORVELLA_CALL vMovimento(const char* flag) {
    return SerializedAnswer([&] { return corvella::IsZeroOrOneFirst(HostText(flag)); });
}

CORVELLA_API uint8_t CORVELLA_CALL vInscEst(const char* stateRegistration, const char* uf) {
    return SerializedAnswer(
        [&] { return corvella::IsStateRegistration(HostText(stateRegistration), HostText(uf)); });
}

}  // extern "C"
