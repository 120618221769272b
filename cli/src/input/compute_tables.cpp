/*
 * Reads the bill of materials, the supplier links and the price list into maps, stopping at the
 * first problem with a failure that names the file and, where one is to blame, the line. The three
 * readers take the same path: ReadTable reads the whole file and puts the cells in the order of
 * the reader's column array, TableNumbers looks down the number column for its decimal mark, and
 * then the rows are checked and stored one by one. The marks must be gathered first, because a
 * value such as "1.250" may depend on a row further down.
 */
#include "input/compute_tables.h"

#include <array>
#include <filesystem>
#include <map>
#include <optional>
#include <vector>

#include "input/items_file.h"
#include "input/number_text.h"
#include "language/translation.h"
#include "terminal/terminal_text.h"
#include "text/csv_reader.h"
#include "text/text_helpers.h"

namespace corvella::cli {

namespace {

using coefficient::Decimal;

// A column by its names (the first Portuguese, the second English) and
// what it holds.
struct Column {
    // In lower case, since ColumnNamed lowers the header before it compares: "Preco" finds
    // "preco", while an accented "preço" matches no name.
    std::array<std::string_view, 2> names;
    // Concerns the header only: ReadTable refuses a file without the column, but an empty cell
    // under it is left to the reader to judge.
    bool required;
    // Handed to OpenTableFile through the callback in ReadTable, which gives nothing for a header
    // the table does not name.
    ColumnUse use = ColumnUse::Text;
};

// A table's row: its line, and its cells in the order of the columns asked.
template <std::size_t N>
struct TableRow {
    std::size_t line;
    // An empty string stands alike for an empty cell, a row that ends too early and an optional
    // column the header lacks.
    std::array<std::string, N> cells;
};
// Its rows, and the decimal mark of its numbers when the file fixes it (a
// workbook's sheet is written with a decimal comma).
template <std::size_t N>
struct Table {
    std::vector<TableRow<N>> rows;
    DecimalMark mark = DecimalMark::Auto;
};

// The index found is also the cell's place in TableRow, whichever of the two names the header
// used. A header that matches neither gives nothing, and ReadTable passes over its column.
template <std::size_t N>
std::optional<std::size_t> ColumnNamed(const std::array<Column, N>& columns, std::string_view header) {
    const std::string name = AsciiLower(Trimmed(header));
    for (std::size_t c = 0; c < N; ++c)
        if (name == columns[c].names[0] || name == columns[c].names[1]) return c;
    return std::nullopt;
}

Failure AtLine(const std::string& file, std::size_t line, const std::string& message) {
    return Failure{Fill(Tr("{1}: line {2}: {3}"), {file, std::to_string(line), message})};
}

// Every row of the table, each with its columns' cells (trimmed), read from
// a CSV or a workbook's first sheet with every column the table names,
// wherever it stands. A header that names a column twice is refused, as
// generate refuses it. A failure names the file and line.
template <std::size_t N>
OrFailure<Table<N>> ReadTable(const std::string& file, const std::array<Column, N>& columns) {
    const ColumnUseOf use_of = [&columns](std::string_view header) -> std::optional<ColumnUse> {
        const auto column = ColumnNamed(columns, header);
        if (!column) return std::nullopt;
        return columns[*column].use;
    };
    auto opened = OpenTableFile(file, "", std::nullopt, use_of);
    if (auto* failure = std::get_if<Failure>(&opened)) return *failure;
    OpenedItems& table = std::get<OpenedItems>(opened);
    // The opener may list several problems; the first is enough here, as the table is refused
    // either way.
    if (!table.problems.empty()) return Failure{file + ": " + table.problems.front()};
    TextStream& stream = *table.stream;
    // The rows are pulled from the stream as the CSV reader asks for more text, so the opened
    // table must stay alive until the last row has been read.
    CsvStream csv([&stream](std::string& piece) { return stream.Next(piece); });
    // Short rows are accepted from a workbook's sheet only; the bounds check further down leaves
    // their missing cells empty.
    if (table.workbook_sheet) csv.AllowShortRows();
    auto header = csv.Header();
    if (auto* failure = std::get_if<Failure>(&header)) return *failure;
    if (auto* error = std::get_if<CsvError>(&header)) return AtLine(file, error->line, error->message);
    const CsvRow& names = std::get<CsvRow>(header);
    std::array<std::optional<std::size_t>, N> positions;
    for (std::size_t i = 0; i < names.fields.size(); ++i) {
        const auto column = ColumnNamed(columns, names.fields[i]);
        if (!column) continue;
        // Both names of a column share one position, so the header "produto;product;quantidade" is
        // refused too, with produto reported in columns 1 and 2.
        if (positions[*column])
            return AtLine(file, names.line,
                          Fill(Tr("the header names the column {1} twice (columns {2} and {3})"),
                               {std::string(columns[*column].names[0]),
                                std::to_string(*positions[*column] + 1), std::to_string(i + 1)}));
        positions[*column] = i;
    }
    for (std::size_t c = 0; c < N; ++c) {
        if (!positions[c] && columns[c].required)
            return Failure{Fill(Tr("{1}: the header has no column {2} (or {3})"),
                                {file, std::string(columns[c].names[0]), std::string(columns[c].names[1])})};
    }
    Table<N> read;
    if (table.workbook_sheet) read.mark = DecimalMark::Comma;
    for (;;) {
        auto next = csv.Next();
        if (auto* failure = std::get_if<Failure>(&next)) return *failure;
        if (auto* error = std::get_if<CsvError>(&next)) return AtLine(file, error->line, error->message);
        auto& row = std::get<std::optional<CsvRow>>(next);
        // An empty optional marks the end of the table. A header without rows thus gives an empty
        // table, which ReadBillOfMaterials refuses and the other two readers return as an empty
        // map.
        if (!row) return read;
        TableRow<N>& kept = read.rows.emplace_back();
        kept.line = row->line;
        // Cells are moved from the file's order to that of the columns asked, so the readers can
        // use fixed indexes wherever a column stands.
        for (std::size_t c = 0; c < N; ++c)
            if (positions[c] && *positions[c] < row->fields.size())
                kept.cells[c] = std::string(Trimmed(row->fields[*positions[c]]));
    }
}

// The numbers of a table read as generate reads an items file's: "1.234,56",
// "1,234.56", "1234.56", blanks between groups; a value that may have a
// thousands separator or three decimals ("1.250") is read by the decimal
// mark the table's other values show, and refused when they show none.
class TableNumbers {
  public:
    // Looks at every number of the column first, for the mark they show.
    template <std::size_t N>
    TableNumbers(const Table<N>& table, std::size_t column) : fixed_(table.mark) {
        bool comma = false, point = false;
        for (const TableRow<N>& row : table.rows) {
            const ParsedNumber parsed = ParseNumber(row.cells[column], fixed_);
            if (parsed.evidence) (*parsed.evidence == DecimalMark::Comma ? comma : point) = true;
        }
        // Set only when one mark was seen and the other was not. Cells that disagree, or that show
        // nothing, leave it empty, and Positive then refuses the ambiguous values.
        if (comma != point) shown_ = comma ? DecimalMark::Comma : DecimalMark::Point;
    }

    // The cell's value above zero, or why not.
    std::variant<Decimal, std::string> Positive(const std::string& cell, std::string_view name) const {
        // The mark the file fixes comes first; the one gathered from the column is used only if
        // this reading is still ambiguous.
        ParsedNumber parsed = ParseNumber(cell, fixed_);
        if (parsed.ambiguous) {
            if (!shown_)
                return Fill(
                    Tr("the {1} \"{2}\" may have a thousands separator or three decimals, and the "
                       "other values do not tell which: write it without the separator (1250) or with "
                       "the decimals' comma (1,250)"),
                    {std::string(name), Quoted(cell)});
            // With a decimal comma shown by the other cells "1.250" becomes 1250, with a decimal
            // point it becomes 1.25.
            parsed = ParseNumber(cell, *shown_);
        }
        // The Decimal is made from the reading's text form and not through a double, so no binary
        // rounding enters the computation.
        const auto value =
            parsed.error ? std::nullopt : Decimal::ParsePortuguese(parsed.reading.LibraryForm());
        // Zero and negative values get the same message as text that is no number. The test for a
        // missing value must stay first, since the comparison reads it.
        if (!value || *value <= Decimal())
            return Fill(Tr("the {1} \"{2}\" is not a number above zero"), {std::string(name), Quoted(cell)});
        return *value;
    }

  private:
    DecimalMark fixed_;
    std::optional<DecimalMark> shown_;  // the mark the column's values agree on
};

// Gives the message when the cell is empty and nothing when it is filled. ReadTable has trimmed
// the cells, so one that holds only blanks counts as empty.
std::optional<std::string> Required(const std::string& cell, std::string_view name) {
    if (cell.empty()) return Fill(Tr("the {1} is empty"), {std::string(name)});
    return std::nullopt;
}

// Each key once: a second row for it names both lines.
class KeysSeen {
  public:
    std::optional<std::string> Repeated(const std::string& key, std::size_t line) {
        // An existing entry is left alone by emplace, so at->second is the line of the first row
        // with the key.
        const auto [at, inserted] = lines_.emplace(key, line);
        if (inserted) return std::nullopt;
        return Fill(Tr("{1} is given again (line {2} gave it first)"),
                    {Quoted(key), std::to_string(at->second)});
    }

  private:
    std::map<std::string, std::size_t> lines_;
};

}  // namespace

// Each product gets one entry holding its inputs in the order of the rows; two rows with the same
// product and input stay two separate inputs.
OrFailure<coefficient::BillOfMaterials> ReadBillOfMaterials(const std::string& file) {
    const std::array<Column, 3> columns = {Column{{"produto", "product"}, true, ColumnUse::Code},
                                           Column{{"insumo", "input"}, true, ColumnUse::Code},
                                           Column{{"quantidade", "quantity"}, true, ColumnUse::Number}};
    auto read = ReadTable(file, columns);
    if (auto* failure = std::get_if<Failure>(&read)) return *failure;
    const auto& table = std::get<Table<3>>(read);
    // The 2 is the place of quantidade in the array above and must follow it if the columns are
    // reordered.
    const TableNumbers quantities(table, 2);
    coefficient::BillOfMaterials bill;
    for (const TableRow<3>& row : table.rows) {
        const auto& [product, input, quantity_text] = row.cells;
        if (auto problem = Required(product, "produto")) return AtLine(file, row.line, *problem);
        if (auto problem = Required(input, "insumo")) return AtLine(file, row.line, *problem);
        auto quantity = quantities.Positive(quantity_text, "quantidade");
        if (auto* problem = std::get_if<std::string>(&quantity)) return AtLine(file, row.line, *problem);
        // Only the direct case is caught here: a product that reaches itself through another
        // product's inputs passes this reader.
        if (product == input) return AtLine(file, row.line, Tr("a product cannot be its own input"));
        bill[product].emplace_back(input, std::get<Decimal>(quantity));
    }
    if (bill.empty()) return Failure{Fill(Tr("{1}: the bill of materials has no rows"), {file})};
    return bill;
}

// A supplier's item may be linked once, while several suppliers' items may lead to the same input.
OrFailure<InputLinks> ReadInputLinks(const std::string& file) {
    const std::array<Column, 4> columns = {
        Column{{"insumo", "input"}, true, ColumnUse::Code},
        Column{{"cnpj_fornecedor", "supplier_cnpj"}, true, ColumnUse::Code},
        Column{{"codigo_fornecedor", "supplier_code"}, true, ColumnUse::Code},
        Column{{"fator", "factor"}, false, ColumnUse::Number}};
    auto read = ReadTable(file, columns);
    if (auto* failure = std::get_if<Failure>(&read)) return *failure;
    const auto& table = std::get<Table<4>>(read);
    const TableNumbers factors(table, 3);
    InputLinks links;
    KeysSeen seen;
    for (const TableRow<4>& row : table.rows) {
        // The first three columns must be filled in every row; the factor, the fourth, may be
        // empty.
        for (std::size_t c = 0; c < 3; ++c)
            if (auto problem = Required(row.cells[c], columns[c].names[0]))
                return AtLine(file, row.line, *problem);
        // Starts with the defaults of InputLink, a factor of one unit and factor_given false,
        // which stay when the factor's cell is empty or its column absent. A written "1" gives the
        // same factor but sets factor_given.
        InputLink link{row.cells[0]};
        if (!row.cells[3].empty()) {
            auto factor = factors.Positive(row.cells[3], "fator");
            if (auto* problem = std::get_if<std::string>(&factor)) return AtLine(file, row.line, *problem);
            link.factor = std::get<Decimal>(factor);
            link.factor_given = true;
        }
        // The marks go before the key is made, so that a punctuated CNPJ and a bare one count as
        // the same supplier, both for the repetition check and in the map.
        const std::string supplier = WithoutMarks(row.cells[1]);
        if (auto repeated = seen.Repeated(supplier + ";" + row.cells[2], row.line))
            return AtLine(file, row.line, *repeated);
        links[{supplier, row.cells[2]}] = std::move(link);
    }
    return links;
}

OrFailure<PriceList> ReadPriceList(const std::string& file) {
    const std::array<Column, 6> columns = {Column{{"produto", "product"}, true, ColumnUse::Code},
                                           Column{{"preco", "price"}, true, ColumnUse::Number},
                                           Column{{"descricao", "description"}, false},
                                           Column{{"ncm", "ncm"}, false, ColumnUse::Code},
                                           Column{{"gtin", "gtin"}, false, ColumnUse::Code},
                                           Column{{"unidade", "unit"}, false}};
    auto read = ReadTable(file, columns);
    if (auto* failure = std::get_if<Failure>(&read)) return *failure;
    const auto& table = std::get<Table<6>>(read);
    const TableNumbers prices_read(table, 1);
    PriceList prices;
    KeysSeen seen;
    for (const TableRow<6>& row : table.rows) {
        const auto& cells = row.cells;
        if (auto problem = Required(cells[0], "produto")) return AtLine(file, row.line, *problem);
        auto price = prices_read.Positive(cells[1], "preco");
        if (auto* problem = std::get_if<std::string>(&price)) return AtLine(file, row.line, *problem);
        // Checked after the price, so a repeated row whose price is also bad is reported for the
        // price.
        if (auto repeated = seen.Repeated(cells[0], row.line)) return AtLine(file, row.line, *repeated);
        // The values must keep the order of ListedProduct's fields. The NCM and the GTIN lose
        // their marks, while the description and the unit stay as written; optional columns the
        // header lacks arrive as empty strings.
        prices[cells[0]] = ListedProduct{std::get<Decimal>(price), cells[2], WithoutMarks(cells[3]),
                                         WithoutMarks(cells[4]), cells[5]};
    }
    return prices;
}

}  // namespace corvella::cli
