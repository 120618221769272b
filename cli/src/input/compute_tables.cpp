#include "input/compute_tables.h"

#include <array>
#include <filesystem>
#include <optional>
#include <vector>

#include "input/items_file.h"
#include "language/translation.h"
#include "terminal/terminal_text.h"
#include "text/csv_reader.h"
#include "text/text_helpers.h"

namespace corvella::cli {

namespace {

using coefficient::Decimal;

// A column by its names: the first is the Portuguese one.
struct Column {
    std::array<std::string_view, 2> names;
    bool required;
};

// Reads the table's rows, each as its columns' cells (in the order asked),
// with the row's line; a failure names the file and line.
template <std::size_t N>
OrFailure<bool> ForEachTableRow(const std::string& file, const std::array<Column, N>& columns,
                                const std::function<std::optional<std::string>(
                                    std::size_t line, const std::array<std::string, N>& cells)>& each) {
    auto opened = OpenItemsFile(file, "", std::nullopt);
    if (auto* failure = std::get_if<Failure>(&opened)) return *failure;
    OpenedItems& items = std::get<OpenedItems>(opened);
    if (!items.problems.empty()) return Failure{file + ": " + items.problems.front()};
    TextStream& stream = *items.stream;
    CsvStream csv([&stream](std::string& piece) { return stream.Next(piece); });
    if (items.workbook_sheet) csv.AllowShortRows();
    auto header = csv.Header();
    if (auto* failure = std::get_if<Failure>(&header)) return *failure;
    if (auto* error = std::get_if<CsvError>(&header))
        return Failure{Fill(Tr("{1}: line {2}: {3}"), {file, std::to_string(error->line), error->message})};
    std::array<std::optional<std::size_t>, N> positions;
    const CsvRow& names = std::get<CsvRow>(header);
    for (std::size_t i = 0; i < names.fields.size(); ++i) {
        const std::string name = AsciiLower(Trimmed(names.fields[i]));
        for (std::size_t c = 0; c < N; ++c)
            if (name == columns[c].names[0] || name == columns[c].names[1]) positions[c] = i;
    }
    for (std::size_t c = 0; c < N; ++c) {
        if (!positions[c] && columns[c].required)
            return Failure{Fill(Tr("{1}: the header has no column {2} (or {3})"),
                                {file, std::string(columns[c].names[0]), std::string(columns[c].names[1])})};
    }
    for (;;) {
        auto next = csv.Next();
        if (auto* failure = std::get_if<Failure>(&next)) return *failure;
        if (auto* error = std::get_if<CsvError>(&next))
            return Failure{
                Fill(Tr("{1}: line {2}: {3}"), {file, std::to_string(error->line), error->message})};
        auto& row = std::get<std::optional<CsvRow>>(next);
        if (!row) return true;
        std::array<std::string, N> cells;
        for (std::size_t c = 0; c < N; ++c)
            if (positions[c] && *positions[c] < row->fields.size())
                cells[c] = std::string(Trimmed(row->fields[*positions[c]]));
        if (auto problem = each(row->line, cells))
            return Failure{Fill(Tr("{1}: line {2}: {3}"), {file, std::to_string(row->line), *problem})};
    }
}

std::optional<std::string> Required(const std::string& cell, std::string_view name) {
    if (cell.empty()) return Fill(Tr("the {1} is empty"), {std::string(name)});
    return std::nullopt;
}

std::optional<std::string> PositiveNumber(const std::string& cell, std::string_view name, Decimal& to) {
    const auto value = Decimal::ParsePortuguese(cell);
    if (!value || *value <= Decimal())
        return Fill(Tr("the {1} \"{2}\" is not a number above zero"), {std::string(name), Quoted(cell)});
    to = *value;
    return std::nullopt;
}

}  // namespace

OrFailure<coefficient::BillOfMaterials> ReadBillOfMaterials(const std::string& file) {
    coefficient::BillOfMaterials bill;
    const std::array<Column, 3> columns = {Column{{"produto", "product"}, true},
                                           Column{{"insumo", "input"}, true},
                                           Column{{"quantidade", "quantity"}, true}};
    auto read = ForEachTableRow<3>(file, columns, [&](std::size_t, const std::array<std::string, 3>& cells) {
        if (auto problem = Required(cells[0], "produto")) return problem;
        if (auto problem = Required(cells[1], "insumo")) return problem;
        Decimal quantity;
        if (auto problem = PositiveNumber(cells[2], "quantidade", quantity)) return problem;
        if (cells[0] == cells[1]) return std::optional<std::string>(Tr("a product cannot be its own input"));
        bill[cells[0]].emplace_back(cells[1], quantity);
        return std::optional<std::string>();
    });
    if (auto* failure = std::get_if<Failure>(&read)) return *failure;
    if (bill.empty()) return Failure{Fill(Tr("{1}: the bill of materials has no rows"), {file})};
    return bill;
}

OrFailure<InputLinks> ReadInputLinks(const std::string& file) {
    InputLinks links;
    const std::array<Column, 4> columns = {
        Column{{"insumo", "input"}, true}, Column{{"cnpj_fornecedor", "supplier_cnpj"}, true},
        Column{{"codigo_fornecedor", "supplier_code"}, true}, Column{{"fator", "factor"}, false}};
    auto read = ForEachTableRow<4>(file, columns, [&](std::size_t, const std::array<std::string, 4>& cells) {
        for (std::size_t c = 0; c < 3; ++c)
            if (auto problem = Required(cells[c], columns[c].names[0])) return problem;
        InputLink link{cells[0]};
        if (!cells[3].empty()) {
            if (auto problem = PositiveNumber(cells[3], "fator", link.factor)) return problem;
            link.factor_given = true;
        }
        links[{WithoutMarks(cells[1]), cells[2]}] = link;
        return std::optional<std::string>();
    });
    if (auto* failure = std::get_if<Failure>(&read)) return *failure;
    return links;
}

OrFailure<PriceList> ReadPriceList(const std::string& file) {
    PriceList prices;
    const std::array<Column, 6> columns = {Column{{"produto", "product"}, true},
                                           Column{{"preco", "price"}, true},
                                           Column{{"descricao", "description"}, false},
                                           Column{{"ncm", "ncm"}, false},
                                           Column{{"gtin", "gtin"}, false},
                                           Column{{"unidade", "unit"}, false}};
    auto read = ForEachTableRow<6>(file, columns, [&](std::size_t, const std::array<std::string, 6>& cells) {
        if (auto problem = Required(cells[0], "produto")) return problem;
        ListedProduct listed;
        if (auto problem = PositiveNumber(cells[1], "preco", listed.price)) return problem;
        listed.description = cells[2];
        listed.ncm = WithoutMarks(cells[3]);
        listed.gtin = WithoutMarks(cells[4]);
        listed.unit = cells[5];
        prices[cells[0]] = std::move(listed);
        return std::optional<std::string>();
    });
    if (auto* failure = std::get_if<Failure>(&read)) return *failure;
    return prices;
}

}  // namespace corvella::cli
