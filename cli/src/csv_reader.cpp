/*
 * Turns CSV text into a header and rows of equal width, or into the first error met. ReadCsv
 * settles the separator first, from a separator line or by counting, because the scanner needs it
 * from the first field on. RowScanner then walks the text once; its position and line number carry
 * over from row to row and through line breaks inside quotes, so rows and errors name lines of the
 * file. Blank rows are dropped before the header is chosen and before widths are compared.
 */
#include "csv_reader.h"

#include <algorithm>
#include <array>
#include <optional>

namespace corvella::cli {

namespace {

// The separator that occurs most often, outside quotes, in the first line.
char DetectDelimiter(std::string_view text) {
    constexpr std::array<char, 3> kCandidates = {';', ',', '\t'};
    std::array<std::size_t, 3> counts{};
    bool quoted = false;
    for (const char c : text) {
        // A doubled quote flips the flag twice and leaves it as it was, so it needs no case of its
        // own.
        if (c == '"') quoted = !quoted;
        if (!quoted && (c == '\n' || c == '\r')) break;
        if (quoted) continue;
        for (std::size_t i = 0; i < kCandidates.size(); ++i) counts[i] += c == kCandidates[i];
    }
    const auto most = std::max_element(counts.begin(), counts.end());
    // max_element gives the first of equal counts, so a tie goes to the earlier candidate: two ";"
    // and two "," give ";", and so does a line with none of the three.
    return kCandidates[static_cast<std::size_t>(most - counts.begin())];
}

bool IsBlankRow(const CsvRow& row) {
    return std::all_of(row.fields.begin(), row.fields.end(), [](const std::string& field) {
        return field.find_first_not_of(" \t") == std::string::npos;
    });
}

class RowScanner {
  public:
    RowScanner(std::string_view text, char delimiter, std::size_t first_line)
        : text_(text), delimiter_(delimiter), line_(first_line) {}

    bool AtEnd() const { return at_ >= text_.size(); }

    // Reads the row that starts at the current position.
    std::variant<CsvRow, CsvError> NextRow() {
        CsvRow row;
        row.line = line_;
        std::string field;
        for (;;) {
            if (AtEnd() || text_[at_] == '\n' || text_[at_] == '\r') {
                // Reached at the end of the text as well, so the last line needs no line end, and
                // a text of "a;" gives two fields, the second empty.
                row.fields.push_back(std::move(field));
                SkipLineEnd();
                return row;
            }
            // A quote opens a quoted field only while the field is still empty; after other
            // characters, as in 5", it is kept as text.
            if (field.empty() && text_[at_] == '"') {
                if (auto error = ReadQuoted(field, row.fields.size() + 1)) return *error;
                continue;
            }
            if (text_[at_] == delimiter_) {
                row.fields.push_back(std::move(field));
                field.clear();
                ++at_;
                continue;
            }
            field += text_[at_++];
        }
    }

  private:
    void SkipLineEnd() {
        if (AtEnd()) return;
        if (text_[at_] == '\r') ++at_;
        // CR LF counts as one line end, and so does either character alone.
        if (!AtEnd() && text_[at_] == '\n') ++at_;
        ++line_;
    }

    // A quoted field, up to its closing quote and the separator or line end
    // right after it.
    std::optional<CsvError> ReadQuoted(std::string& field, std::size_t column) {
        const std::size_t opened_on = line_;
        ++at_;
        for (;;) {
            if (AtEnd()) return CsvError{opened_on, column, "the quote opened here is never closed"};
            const char c = text_[at_++];
            if (c == '"') {
                if (!AtEnd() && text_[at_] == '"') {
                    field += '"';
                    ++at_;
                    continue;
                }
                break;
            }
            if (c == '\n') ++line_;
            field += c;
        }
        if (!AtEnd() && text_[at_] != delimiter_ && text_[at_] != '\n' && text_[at_] != '\r') {
            return CsvError{line_, column, "text follows the closing quote of the field"};
        }
        return std::nullopt;
    }

    std::string_view text_;
    char delimiter_;
    std::size_t at_ = 0;
    std::size_t line_;
};

// Excel's "sep=;" first line names the separator and is no row.
std::optional<char> SeparatorLine(std::string_view& text) {
    if (!text.starts_with("sep=") || text.size() < 5) return std::nullopt;
    const char separator = text[4];
    std::string_view rest = text.substr(5);
    if (rest.starts_with('\r')) rest.remove_prefix(1);
    if (!rest.empty() && !rest.starts_with('\n')) return std::nullopt;
    if (!rest.empty()) rest.remove_prefix(1);
    // The caller's text changes only on a full match; "sep=;x" is left whole and read as an
    // ordinary first line.
    text = rest;
    return separator;
}

}  // namespace

std::variant<CsvTable, CsvError> ReadCsv(std::string_view text) {
    CsvTable table;
    const std::optional<char> named = SeparatorLine(text);
    table.delimiter = named ? *named : DetectDelimiter(text);
    // The separator line is already cut from the text, so the count starts at 2 to match the
    // file's own lines.
    RowScanner scanner(text, table.delimiter, named ? 2 : 1);
    bool have_header = false;
    while (!scanner.AtEnd()) {
        auto next = scanner.NextRow();
        if (auto* error = std::get_if<CsvError>(&next)) return *error;
        CsvRow row = std::get<CsvRow>(std::move(next));
        if (IsBlankRow(row)) continue;
        if (!have_header) {
            table.header = std::move(row);
            have_header = true;
            continue;
        }
        if (row.fields.size() != table.header.fields.size()) {
            // Points at the first field missing or in excess: under a header of 5, a row of 3
            // reports column 4 and a row of 7 column 6.
            return CsvError{row.line, std::min(row.fields.size(), table.header.fields.size()) + 1,
                            "the row has " + std::to_string(row.fields.size()) + " columns, the header " +
                                std::to_string(table.header.fields.size())};
        }
        table.rows.push_back(std::move(row));
    }
    if (!have_header) return CsvError{1, 1, "the file is empty: a header row is needed"};
    return table;
}

}  // namespace corvella::cli
