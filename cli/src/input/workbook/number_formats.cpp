#include "input/workbook/number_formats.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "language/translation.h"

namespace corvella::cli {

Shown ShownBy(std::string_view code) {
    bool percent = false, date = false;
    for (std::size_t at = 0; at < code.size(); ++at) {
        const char c = code[at];
        if (c == '"') {  // a literal text
            at = code.find('"', at + 1);
            if (at == std::string_view::npos) break;
        } else if (c == '\\' || c == '_' || c == '*') {
            ++at;               // an escaped character, a space as wide as it, a fill
        } else if (c == '[') {  // a colour, a condition or a locale; [h] [mm] [ss] are elapsed time
            const std::size_t close = code.find(']', at);
            const std::string_view inside = code.substr(at + 1, close - at - 1);
            if (!inside.empty() && std::strchr("hHmMsS", inside[0]) != nullptr &&
                inside.find_first_not_of("hHmMsS") == std::string_view::npos)
                date = true;
            if (close == std::string_view::npos) break;
            at = close;
        } else if (c == '%') {
            percent = true;
        } else if (std::strchr("yYmMdDhHsS", c) != nullptr) {
            date = true;
        }
    }
    return date ? Shown::Date : percent ? Shown::Percent : Shown::Plain;
}

std::string ShortestDecimal(std::string_view stored) {
    // strtod reads the C library's "C" numbers: the program never sets the
    // numeric locale.
    const std::string text(stored.substr(stored.find_first_not_of(" \t\r\n") == std::string_view::npos
                                             ? stored.size()
                                             : stored.find_first_not_of(" \t\r\n")));
    if (text.empty()) return {};
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || !std::isfinite(value)) return {};
    for (const char* rest = end; *rest != '\0'; ++rest)
        if (*rest != ' ' && *rest != '\t' && *rest != '\r' && *rest != '\n') return {};
#if defined(__cpp_lib_to_chars)
    char buffer[400];
    const auto [last, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (error != std::errc()) return {};
    std::string decimal(buffer, last);
#else
    std::string decimal = ShortestDecimalBySearch(value);
#endif
    if (decimal == "-0") decimal = "0";
    return decimal;
}

std::string ShortestDecimalBySearch(double value) {
    // A whole number is written whole, to its last digit: of the texts as
    // long as it that read back to it, its own is the closest.
    if (value == std::trunc(value)) {
        char whole[400];
        std::snprintf(whole, sizeof whole, "%.0f", value);
        return whole;
    }
    // The fewest significant digits that read back to value, in printf's
    // "d.ddde+XX" form.
    char scientific[40];
    for (int precision = 0; precision <= 16; ++precision) {
        std::snprintf(scientific, sizeof scientific, "%.*e", precision, value);
        if (std::strtod(scientific, nullptr) == value) break;
    }
    // Its digits and exponent, the decimal point moved to its place.
    std::string digits;
    const char* at = scientific;
    const bool negative = *at == '-';
    if (negative) ++at;
    for (; *at != 'e' && *at != '\0'; ++at)
        if (*at >= '0' && *at <= '9') digits += *at;  // the point is '.' or the locale's mark
    const int exponent = *at == 'e' ? std::atoi(at + 1) : 0;
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    const long point = 1L + exponent;  // digits before the decimal point
    std::string decimal;
    if (point <= 0) {
        decimal = "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
    } else if (static_cast<std::size_t>(point) >= digits.size()) {
        decimal = digits + std::string(static_cast<std::size_t>(point) - digits.size(), '0');
    } else {
        decimal = digits.substr(0, static_cast<std::size_t>(point)) + "." +
                  digits.substr(static_cast<std::size_t>(point));
    }
    if (decimal == "0") return negative ? "-0" : "0";
    return (negative ? "-" : "") + decimal;
}

std::optional<std::string> SetNumber(SheetCell& cell, std::string_view stored, Shown shown) {
    cell.text = ShortestDecimal(stored);
    if (cell.text.empty())
        return Fill(Tr("cell {1} is a number cell that holds no number"),
                    {CellReference(cell.row, cell.column)});
    cell.kind = shown == Shown::Date      ? CellKind::Date
                : shown == Shown::Percent ? CellKind::Percent
                                          : CellKind::Number;
    return std::nullopt;
}

std::string TimesHundred(std::string_view decimal) {
    std::string sign, digits(decimal);
    if (!digits.empty() && digits.front() == '-') {
        sign = "-";
        digits.erase(0, 1);
    }
    std::size_t point = digits.find('.');
    if (point == std::string::npos) {
        digits += '.';
        point = digits.size() - 1;
    }
    std::string whole = digits.substr(0, point), fraction = digits.substr(point + 1);
    fraction.resize(std::max<std::size_t>(fraction.size(), 2), '0');
    whole += fraction.substr(0, 2);
    fraction.erase(0, 2);
    whole.erase(0, std::min(whole.find_first_not_of('0'), whole.size() - 1));
    while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    std::string result = sign + whole + (fraction.empty() ? "" : "." + fraction);
    return result == "-0" ? "0" : result;
}

}  // namespace corvella::cli
