// Reads a CSV file the way spreadsheets export it: a header row, ";" "," or
// tab between fields (whichever the header uses most, or the one Excel's
// "sep=;" first line names), fields in double quotes with "" for a quote
// inside, CR LF or LF line ends. Rows are read one at a time, from text that
// arrives in pieces, so that a file never has to fit in memory.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/or_failure.h"

namespace corvella::cli {

struct CsvRow {
    std::size_t line = 0;  // 1-based line of the file where the row starts
    std::vector<std::string> fields;
};

struct CsvError {
    std::size_t line = 0;
    std::size_t column = 0;  // 1-based field number
    std::string message;
};

// The next piece of the text (UTF-8); false at the end.
using TextPieces = std::function<OrFailure<bool>(std::string& piece)>;

// A line (a row, its quoted line breaks included) longer than
// limits::kLineBytes is an error naming it: a file without line ends is
// refused, never held whole.
class CsvStream {
  public:
    explicit CsvStream(TextPieces pieces);

    // Rows with fewer fields than the header are taken as they are, their
    // last fields missing, which readers take as empty (the CSV a
    // workbook's sheet was made into writes a row only as far as its last
    // item cell: a header cell far to the right costs its rows nothing);
    // more fields are still an error.
    void AllowShortRows() { allow_short_rows_ = true; }

    // The header row (the first row that is not blank); an error when the
    // file has none or a quote is never closed.
    std::variant<CsvRow, CsvError, Failure> Header();
    // The next row that is not blank, checked to have as many fields as the
    // header; nothing at the end.
    std::variant<std::optional<CsvRow>, CsvError, Failure> Next();

    char delimiter() const { return delimiter_; }

  private:
    // Makes at least one more character available; false at the end.
    bool Fill();
    bool AtEnd();
    char Peek() { return buffer_[at_]; }
    std::variant<std::optional<CsvRow>, CsvError, Failure> NextAnyRow();
    std::optional<CsvError> ReadQuoted(std::string& field, std::size_t column, std::size_t row_bytes);
    CsvError LineTooLong(std::size_t line) const;
    void SkipLineEnd();

    TextPieces pieces_;
    std::string buffer_;
    std::size_t at_ = 0;
    std::size_t line_ = 1;
    char delimiter_ = ';';
    // The bytes that end a run of a field's plain characters: the
    // delimiter and the line ends.
    static std::array<bool, 256> RunEnds(char delimiter);
    std::array<bool, 256> ends_run_ = RunEnds(';');
    std::size_t header_fields_ = 0;
    std::optional<Failure> failure_;
    bool ended_ = false;
    bool allow_short_rows_ = false;
};

}  // namespace corvella::cli
