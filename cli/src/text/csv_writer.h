// Fields of the CSV files the program writes (fci-itens.csv, the history,
// the CSV a workbook's sheet is made into): as spreadsheets read them back.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "text/text_helpers.h"

namespace corvella::cli {

// text as a field: in double quotes, each quote doubled, when it holds the
// separator, a quote or a line break; as it is otherwise.
inline void AppendCsvField(std::string_view text, char delimiter, std::string& out) {
    static constexpr ByteSet kQuotedWithSemicolon("\"\r\n;");
    const bool plain = delimiter == ';' ? !kQuotedWithSemicolon.AnyIn(text)
                                        : std::none_of(text.begin(), text.end(), [delimiter](char c) {
                                              return c == '"' || c == '\r' || c == '\n' || c == delimiter;
                                          });
    if (plain) {
        out += text;
        return;
    }
    out += '"';
    for (const char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

inline std::string CsvField(std::string_view text, char delimiter = ';') {
    std::string field;
    AppendCsvField(text, delimiter, field);
    return field;
}

// The fields as one line of a CSV, ended by CR LF.
inline std::string CsvLine(const std::vector<std::string>& fields, char delimiter = ';') {
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) line += delimiter;
        AppendCsvField(fields[i], delimiter, line);
    }
    return line + "\r\n";
}

// A free text (a description, a unit) as a spreadsheet must show it: one
// that it would take for a formula ("=HYPERLINK(...)", "+1", "@SUM") gets
// an apostrophe before it, which spreadsheets show as nothing and read as
// "this is text". Codes and numbers are never given one.
constexpr bool ReadAsFormula(std::string_view text) {
    return !text.empty() && std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos;
}

inline std::string AsSpreadsheetText(std::string_view text) {
    if (ReadAsFormula(text)) return "'" + std::string(text);
    return std::string(text);
}

// A line of fields built in place, for files of many lines: each field
// appended as CsvField writes it, the line ended by CR LF.
class CsvLineBuilder {
  public:
    explicit CsvLineBuilder(std::string& line, char delimiter = ';') : line_(line), delimiter_(delimiter) {}
    void Field(std::string_view text) {
        Separate();
        AppendCsvField(text, delimiter_, line_);
    }
    void TextField(std::string_view text) {
        if (ReadAsFormula(text)) {
            Field(AsSpreadsheetText(text));
        } else {
            Field(text);
        }
    }
    void End() { line_ += "\r\n"; }

  private:
    void Separate() {
        if (!first_) line_ += delimiter_;
        first_ = false;
    }
    std::string& line_;
    char delimiter_;
    bool first_ = true;
};

// The byte-order mark that makes Excel open a CSV as UTF-8.
inline constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

}  // namespace corvella::cli
