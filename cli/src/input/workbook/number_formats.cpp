#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "input/workbook/workbook_parts.h"
#include "text/translation.h"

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
    char buffer[400];
    const auto [last, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (error != std::errc()) return {};
    std::string decimal(buffer, last);
    if (decimal == "-0") decimal = "0";
    return decimal;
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
