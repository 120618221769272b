// The items of an FCI, read from the rows of a CSV table: which column holds
// what (by its header name, English or Portuguese), and each row's values in
// the form the library takes.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fci_cycle.h"
#include "input/number_text.h"
#include "text/csv_reader.h"

namespace corvella::cli {

// The eight fields of an item, in the order of record 5020 (and of
// cycle::ItemField).
enum class ItemColumn {
    Description,
    Ncm,
    ItemCode,
    Gtin,
    Unit,
    OutputValue,
    ImportedValue,
    Coefficient,
};
inline constexpr std::size_t kItemColumnCount = cycle::kItemFields;

// The canonical English header name of a column ("output_value").
std::string_view ColumnName(ItemColumn column);

// The column a header names, if any: case, accents, blanks and hyphens do not
// matter ("Descrição", "valor saída", "Parcela-Importada").
std::optional<ItemColumn> ColumnForHeader(std::string_view header);

struct Item {
    std::size_t line = 0;  // CSV line of the row
    // Text values as UTF-8; NCM and GTIN without the dots and blanks people
    // put between digit groups; the three numbers in library form ("1234,56"),
    // empty when the cell is empty.
    std::array<std::string, kItemColumnCount> fields;
    // The numbers' values, absent when the cell is empty.
    std::optional<double> output_value;
    std::optional<double> imported_value;
    std::optional<double> coefficient;

    const std::string& Field(ItemColumn column) const { return fields[static_cast<std::size_t>(column)]; }
};

// The item of a 5020 record's eight fields as an FCI file holds them
// (numbers with a decimal comma), for the item rules; line is the file's.
// A number that does not read is left without its value.
Item ItemFromRecordFields(std::size_t line, const std::vector<std::string>& fields);

// One thing wrong with the input, where it is.
struct InputProblem {
    std::size_t line = 0;
    std::size_t column = 0;  // 1-based; 0 when the problem is not in one cell
    std::string column_name;
    std::string message;
};

struct ItemsResult {
    std::vector<Item> items;
    std::vector<InputProblem> problems;  // when not empty, items must not be used
    std::vector<InputProblem> warnings;  // a cell changed to fit the FCI (errors with --strict)
    std::vector<std::string> notes;      // columns left unused, values computed, and the like
    bool foreign_header = false;         // the header has none of the items' columns
};

// The NCM codes of the reference table, to hint at the code a 7-digit NCM
// lost its leading zero from; may be empty.
using NcmCodes = std::vector<std::string>;  // sorted

// Reads the items of a CSV file row by row, so that a file of any length
// can be checked and then written without holding its items.
//
// With DecimalMark::Auto, a value that may have a thousands separator or
// three decimals ("1.234") is read once the file's other values have shown
// its decimal mark: the first pass over the rows collects that evidence
// (FileMark), and the second pass reads with the mark it gives.
class ItemReader {
  public:
    ItemReader(DecimalMark mark, const NcmCodes& ncm_codes);

    // Maps the header and checks that every needed column is there; false
    // (with problems in out) when not.
    bool ReadHeader(const CsvRow& header, ItemsResult& out);
    // One row's item, or nothing when the row has a problem (added to out)
    // or a value still waiting for the file's decimal mark (last_row_pending;
    // such a row reports nothing yet: it is read again once the mark is
    // known). Warnings and notes (a computed coefficient) go to out too.
    std::optional<Item> ReadRow(const CsvRow& row, ItemsResult& out);
    bool last_row_pending() const { return last_row_pending_; }
    const CsvRow& header() const { return header_; }

    // The decimal mark the values read so far show (or the one given).
    std::optional<DecimalMark> FileMark() const;
    // Problems for the values that waited for a mark the file never showed.
    void ReportUnresolved(ItemsResult& out) const;
    std::size_t rows() const { return rows_; }
    // Values that waited for the file's decimal mark.
    std::size_t ambiguous() const { return ambiguous_count_; }

  private:
    static constexpr std::size_t kAmbiguousKept = 50;

    DecimalMark mark_;
    const NcmCodes& ncm_codes_;
    CsvRow header_;
    std::array<std::optional<std::size_t>, kItemColumnCount> positions_;
    bool seen_comma_ = false;
    bool seen_point_ = false;
    std::size_t rows_ = 0;
    std::size_t ambiguous_count_ = 0;
    bool last_row_pending_ = false;
    std::vector<InputProblem> ambiguous_;  // the first ones; message holds the value
};

}  // namespace corvella::cli
