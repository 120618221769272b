// Fields of the CSV files the program writes (fci-itens.csv, the history,
// the CSV a workbook's sheet is made into): as spreadsheets read them back.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace corvella::cli {

// text as a field: in double quotes, each quote doubled, when it holds the
// separator, a quote or a line break; as it is otherwise.
inline std::string CsvField(std::string_view text, char delimiter = ';') {
    if (text.find_first_of("\"\r\n") == std::string_view::npos &&
        text.find(delimiter) == std::string_view::npos)
        return std::string(text);
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

// The fields as one line of a CSV, ended by CR LF.
inline std::string CsvLine(const std::vector<std::string>& fields, char delimiter = ';') {
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i)
        line += (i == 0 ? std::string() : std::string(1, delimiter)) + CsvField(fields[i], delimiter);
    return line + "\r\n";
}

// A free text (a description, a unit) as a spreadsheet must show it: one
// that it would take for a formula ("=HYPERLINK(...)", "+1", "@SUM") gets
// an apostrophe before it, which spreadsheets show as nothing and read as
// "this is text". Codes and numbers are never given one.
inline std::string AsSpreadsheetText(std::string_view text) {
    if (!text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos)
        return "'" + std::string(text);
    return std::string(text);
}

// The byte-order mark that makes Excel open a CSV as UTF-8.
inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

}  // namespace corvella::cli
