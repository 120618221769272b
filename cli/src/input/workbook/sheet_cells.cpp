#include "input/workbook/sheet_cells.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

#include "text/translation.h"

namespace corvella::cli {

std::string CellReference(std::size_t row, std::size_t column) {
    std::string letters;
    for (std::size_t n = column; n > 0; n = (n - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
    return letters + std::to_string(row);
}

std::size_t ColumnOfReference(std::string_view ref) {
    std::size_t column = 0;
    for (const char c : ref) {
        const char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        if (upper < 'A' || upper > 'Z') break;
        column = column * 26 + static_cast<std::size_t>(upper - 'A' + 1);
        if (column > 1'000'000) return 0;
    }
    return column;
}

std::size_t RowOfReference(std::string_view ref) {
    const std::size_t digits = ref.find_first_of("0123456789");
    if (digits == std::string_view::npos) return 0;
    std::size_t row = 0;
    const auto [end, error] = std::from_chars(ref.data() + digits, ref.data() + ref.size(), row);
    return error == std::errc() && end == ref.data() + ref.size() ? row : 0;
}

std::string WorkbookPlace(const std::string& file, const std::string& sheet, std::size_t row,
                          std::size_t column, const std::string& column_name) {
    if (column == 0) return Fill(Tr("{1}, sheet {2}, row {3}"), {file, sheet, std::to_string(row)});
    const std::string cell = CellReference(row, column);
    if (column_name.empty()) return Fill(Tr("{1}, sheet {2}, cell {3}"), {file, sheet, cell});
    return Fill(Tr("{1}, sheet {2}, cell {3} ({4})"), {file, sheet, cell, column_name});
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
