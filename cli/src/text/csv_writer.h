// Fields of the CSV files the program writes (fci-itens.csv, the history,
// the CSV a workbook's sheet is made into): as spreadsheets read them back.
#pragma once

#include <string>
#include <string_view>

namespace corvella::cli {

// text as a field: in double quotes, each quote doubled, when it holds the
// separator, a quote or a line break; as it is otherwise.
inline std::string CsvField(std::string_view text, char delimiter = ';') {
    if (text.find_first_of("\"\r\n") == std::string_view::npos && text.find(delimiter) == std::string_view::npos)
        return std::string(text);
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

}  // namespace corvella::cli
