// Taxpayer numbers (CPF, CNPJ) judged by their two modulo-11 check digits.
#include <algorithm>
#include <array>
#include <span>

#include "context.h"
#include "corvella.h"
#include "formatter.h"
#include "validators.h"

namespace corvella {

namespace {

struct CheckDigitRule {
    std::size_t length;                   // characters of the number
    std::span<const int> first_weights;   // over the first length - 2 digits
    std::span<const int> second_weights;  // over the first length - 2 digits
    bool empty_is_valid;                  // answer when no digit was given
};

constexpr int kCpfFirst[] = {10, 9, 8, 7, 6, 5, 4, 3, 2};
constexpr int kCpfSecond[] = {11, 10, 9, 8, 7, 6, 5, 4, 3};
constexpr int kCnpjFirst[] = {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
constexpr int kCnpjSecond[] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3};

constexpr CheckDigitRule kCpf{11, kCpfFirst, kCpfSecond, false};
constexpr CheckDigitRule kCnpj{14, kCnpjFirst, kCnpjSecond, true};

int CheckDigitOf(int sum) {
    const int remainder = sum % 11;
    return remainder < 2 ? 0 : 11 - remainder;
}

// values holds one value per character of the number; the last two are the
// check digits as entered.
bool CheckDigitsAgree(std::span<const int> values, const CheckDigitRule& rule) {
    const std::size_t body = rule.length - 2;
    int first_sum = 0, second_sum = 0;
    for (std::size_t i = 0; i < body; ++i) {
        first_sum += values[i] * rule.first_weights[i];
        second_sum += values[i] * rule.second_weights[i];
    }
    const int first = CheckDigitOf(first_sum);
    const int second = CheckDigitOf(second_sum + 2 * first);
    return first == values[body] && second == values[body + 1];
}

// Digits only: separators and letters are dropped, a short number is filled
// with zeros at its end, extra digits are ignored.
bool NumericNumberIsValid(std::string_view text, const CheckDigitRule& rule) {
    std::string number = KeepNumericChars(text);
    if (number.size() > rule.length) number.resize(rule.length);
    if (number.empty()) return rule.empty_is_valid;
    number.resize(rule.length, '0');
    std::array<int, 14> values{};
    for (std::size_t i = 0; i < rule.length; ++i) {
        if (number[i] < '0' || number[i] > '9') return false;  // a comma
        values[i] = number[i] - '0';
    }
    return CheckDigitsAgree(std::span(values.data(), rule.length), rule);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsUpperLetter(char c) { return c >= 'A' && c <= 'Z'; }

// The alphanumeric CNPJ: twelve digits or upper-case letters, at least one
// letter, then two numeric check digits. Each character weighs its ASCII
// code minus 48, so digits keep their value and A..Z are 17..42. Empty when
// the text is not written that way.
std::string AlphanumericCnpjBody(std::string_view text) {
    std::string compact;
    if (!text.empty() && text.back() == '|') text.remove_suffix(1);
    for (char c : text) {
        if (c == '.' || c == '/' || c == '-' || c == ' ') continue;
        compact.push_back(c);
    }
    if (compact.size() != 14) return {};
    const std::string_view head = std::string_view(compact).substr(0, 12);
    const bool well_formed =
        std::all_of(head.begin(), head.end(), [](char c) { return IsDigit(c) || IsUpperLetter(c); }) &&
        std::any_of(head.begin(), head.end(), IsUpperLetter) && IsDigit(compact[12]) && IsDigit(compact[13]);
    return well_formed ? compact : std::string{};
}

bool AlphanumericCnpjIsValid(std::string_view number) {
    std::array<int, 14> values{};
    for (std::size_t i = 0; i < 14; ++i) values[i] = number[i] - '0';
    return CheckDigitsAgree(values, kCnpj);
}

}  // namespace

bool IsValidCpf(std::string_view text) { return NumericNumberIsValid(text, kCpf); }

bool IsValidCnpj(std::string_view text) {
    const std::string alphanumeric = AlphanumericCnpjBody(text);
    if (!alphanumeric.empty()) return AlphanumericCnpjIsValid(alphanumeric);
    return NumericNumberIsValid(text, kCnpj);
}

}  // namespace corvella

extern "C" {

CORVELLA_API uint8_t CORVELLA_CALL vCPF(const char* cpf) {
    return corvella::SerializedAnswer([&] { return corvella::IsValidCpf(corvella::HostText(cpf)); });
}

CORVELLA_API uint8_t CORVELLA_CALL vCNPJ(const char* cnpj) {
    return corvella::SerializedAnswer([&] { return corvella::IsValidCnpj(corvella::HostText(cnpj)); });
}

}  // extern "C"
