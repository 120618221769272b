/*
 * Lays out a calculation as three kinds of sheet in one workbook. Create opens the book and adds
 * the product, input and first invoice sheets. AddProduct then writes a product's row and a row
 * for each of its inputs, AddInvoiceLine appends to the newest invoice sheet and opens another
 * when that one is full, and Close writes the file. Rows are built through Row, whose cells are
 * addressed by column enums that match the header arrays by position.
 */
#include "output/working/calculation_working.h"

#include <string_view>
#include <vector>

#include "coefficient/invoice_rules.h"
#include "fci_cycle.h"
#include "language/translation.h"
#include "output/table_workbook.h"

namespace corvella::cli {

namespace {

using coefficient::Decimal;

// ---- The sheets' columns, each named once ----------------------------------
enum class ProductColumn {
    // An enumerator's value is the index of both its cell and its title in kProductHeaders, so a
    // new column goes in at the same place in both, before Count.
    Code,
    Description,
    OutputValue,
    ImportedValue,
    ExactCoefficient,
    FileCoefficient,
    Band,
    Origin,
    OutputValueMonth,
    OutputValueSource,
    Note,
    Count
};
constexpr std::string_view kProductHeaders[] = {"Código",
                                                "Descrição",
                                                "Valor de saída",
                                                "Parcela importada",
                                                "Coeficiente exato",
                                                "Coeficiente (arquivo)",
                                                "Faixa",
                                                "Origem",
                                                "Mês do valor de saída",
                                                "Valor de saída de",
                                                "Observação"};

enum class InputColumn { Product, Input, QuantityPerUnit, ImportedPerUnit, Month, ValueFrom, Count };
constexpr std::string_view kInputHeaders[] = {
    "Produto", "Insumo", "Quantidade por unidade", "Valor importado por unidade", "Mês", "Valor de"};

enum class InvoiceColumn {
    Key,
    Number,
    Date,
    Cfop,
    Kind,
    Code,
    CountedAs,
    Unit,
    Quantity,
    ProductValue,
    TakenOff,
    CountedValue,
    CountedQuantity,
    Origin,
    Count
};
constexpr std::string_view kInvoiceHeaders[] = {"Chave",
                                                "Número",
                                                "Data",
                                                "CFOP",
                                                "Tipo",
                                                "Código na nota",
                                                "Conta como",
                                                "Unidade",
                                                "Quantidade",
                                                "vProd",
                                                "Descontos e impostos tirados",
                                                "Valor contado",
                                                "Quantidade contada",
                                                "Origem"};

// These checks compare lengths: a title left out stops the build, but two titles in swapped order
// do not.
static_assert(std::size(kProductHeaders) == static_cast<std::size_t>(ProductColumn::Count));
static_assert(std::size(kInputHeaders) == static_cast<std::size_t>(InputColumn::Count));
static_assert(std::size(kInvoiceHeaders) == static_cast<std::size_t>(InvoiceColumn::Count));

constexpr const char* kInvoiceSheetName = "Notas";

// N comes from the array passed by reference. The range constructor makes an owned string of each
// string_view, which does not convert implicitly.
template <std::size_t N>
std::vector<std::string> Headers(const std::string_view (&names)[N]) {
    return std::vector<std::string>(std::begin(names), std::end(names));
}

// A row of a sheet, its cells set by column name.
template <typename ColumnEnum>
class Row {
  public:
    // Starts with a default cell for each column, so a column left unset keeps its place as empty
    // text and the later cells do not shift left.
    Row() : cells_(static_cast<std::size_t>(ColumnEnum::Count)) {}
    Row& Text(ColumnEnum column, std::string text) {
        cells_[static_cast<std::size_t>(column)] = TableCell{std::move(text), std::nullopt, 0};
        return *this;
    }
    Row& Number(ColumnEnum column, Decimal value, int decimals) {
        cells_[static_cast<std::size_t>(column)] = TableCell{{}, value, decimals};
        return *this;
    }
    const std::vector<TableCell>& cells() const { return cells_; }

  private:
    std::vector<TableCell> cells_;
};

// A price list value is shown without a month, so its cell stays empty.
std::string MonthOrNone(const coefficient::UnitValue& value) {
    return value.source == coefficient::ValueSource::PriceList ? std::string()
                                                               : coefficient::MonthText(value.month);
}

}  // namespace

// NotUsed shares the fallback with Purchase. There is no default label, so a compiler that checks
// switches over enums can point out a role added later.
std::string_view WorkingKindOf(coefficient::LineRole role) {
    switch (role) {
        case coefficient::LineRole::OwnImport:
            return "importação";
        case coefficient::LineRole::InterstateSale:
            return "venda interestadual";
        case coefficient::LineRole::InternalSale:
            return "venda interna";
        case coefficient::LineRole::Purchase:
        case coefficient::LineRole::NotUsed:
            break;
    }
    return "compra";
}

CalculationWorking::CalculationWorking(std::unique_ptr<TableWorkbook> book,
                                       std::size_t invoice_rows_per_sheet)
    : book_(std::move(book)), invoice_rows_per_sheet_(invoice_rows_per_sheet) {}

// Defined here because the header only declares TableWorkbook, and destroying book_ needs the full
// type.
CalculationWorking::~CalculationWorking() = default;

OrFailure<std::unique_ptr<CalculationWorking>> CalculationWorking::Create(
    const std::filesystem::path& file, std::size_t invoice_rows_per_sheet) {
    auto created = TableWorkbook::Create(file);
    // The book's own failure is passed on before any sheet is added.
    if (auto* failure = std::get_if<Failure>(&created)) return *failure;
    // Zero means a full sheet: 1,048,576 rows less the header leave 1,048,575 for invoice lines.
    if (invoice_rows_per_sheet == 0) invoice_rows_per_sheet = TableWorkbook::kRowsPerSheet - 1;
    // The constructor is private, out of make_unique's reach.
    std::unique_ptr<CalculationWorking> working(new CalculationWorking(
        std::move(std::get<std::unique_ptr<TableWorkbook>>(created)), invoice_rows_per_sheet));
    working->products_sheet_ = working->book_->AddSheet("Produtos", Headers(kProductHeaders));
    working->inputs_sheet_ = working->book_->AddSheet("Insumos", Headers(kInputHeaders));
    // Added up front, so the book has a "Notas" sheet even without lines, and
    // invoice_sheets_.back() is valid from the first AddInvoiceLine.
    working->AddInvoiceSheet();
    return working;
}

std::size_t CalculationWorking::AddInvoiceSheet() {
    // The list does not yet hold the sheet being named: when empty it gives plain "Notas", and
    // with one sheet present the number is 1 + 1, so "Notas 2".
    const std::string name = invoice_sheets_.empty() ? std::string(kInvoiceSheetName)
                                                     : std::string(kInvoiceSheetName) + " " +
                                                           std::to_string(invoice_sheets_.size() + 1);
    invoice_sheets_.push_back(book_->AddSheet(name, Headers(kInvoiceHeaders)));
    // Counts the lines of the newest sheet alone, its header left out.
    rows_in_last_sheet_ = 0;
    return invoice_sheets_.back();
}

void CalculationWorking::AddProduct(const coefficient::ProductResult& result, const std::string& description,
                                    const std::map<std::string, Decimal>& per_unit) {
    using C = ProductColumn;
    Row<C> row;
    row.Text(C::Code, result.product).Text(C::Description, description);
    // A product with a problem gets a single row with the reason in Note. Its figures stay blank,
    // and its inputs get no rows.
    if (!result.problem.empty()) {
        book_->AddRow(products_sheet_, row.Text(C::Note, result.problem).cells());
        return;
    }
    // The exact coefficient is given eight places beside the two-place one of the file, so that
    // the effect of rounding can be seen. Band and origin both come from result.band and so
    // describe the same band.
    row.Number(C::OutputValue, result.output.value, 2)
        .Number(C::ImportedValue, result.imported, 2)
        .Number(C::ExactCoefficient, result.exact, 8)
        .Number(C::FileCoefficient, result.in_file, 2)
        .Text(C::Band, std::string(cycle::BandLabel(result.band)))
        .Text(C::Origin, std::to_string(cycle::NfeOrigin(result.band)))
        .Text(C::OutputValueMonth, MonthOrNone(result.output))
        .Text(C::OutputValueSource, Tr(coefficient::WordsOfSource(result.output.source)))
        .Text(C::Note,
              result.rounding_moves_band ? Tr("rounding to two decimals reads as another band") : "");
    book_->AddRow(products_sheet_, row.cells());
    for (const auto& [input, value] : result.inputs) {
        using I = InputColumn;
        Row<I> input_row;
        // per_unit must have an entry for every input in result.inputs: at() throws
        // std::out_of_range for a missing one, and by then the product's row has been added.
        input_row.Text(I::Product, result.product)
            .Text(I::Input, input)
            .Number(I::QuantityPerUnit, per_unit.at(input), 8)
            .Number(I::ImportedPerUnit, value.value, 8)
            .Text(I::Month, MonthOrNone(value))
            .Text(I::ValueFrom, value.source == coefficient::ValueSource::SourceMonth
                                    ? Tr("the month")
                                    : Tr("an earlier month"));
        book_->AddRow(inputs_sheet_, input_row.cells());
    }
}

void CalculationWorking::AddInvoiceLine(const WorkingInvoiceLine& line) {
    if (rows_in_last_sheet_ == invoice_rows_per_sheet_) AddInvoiceSheet();
    ++rows_in_last_sheet_;
    using C = InvoiceColumn;
    Row<C> row;
    // Quantities and the counted value are given four places, the other amounts two. A line
    // without an origin gets an empty cell, which keeps it apart from origin 0.
    row.Text(C::Key, line.key)
        .Text(C::Number, line.number)
        .Text(C::Date, line.date)
        .Text(C::Cfop, line.cfop)
        .Text(C::Kind, line.kind)
        .Text(C::Code, line.code)
        .Text(C::CountedAs, line.counted_as)
        .Text(C::Unit, line.unit)
        .Number(C::Quantity, line.quantity, 4)
        .Number(C::ProductValue, line.product_value, 2)
        .Number(C::TakenOff, line.taken_off, 2)
        .Number(C::CountedValue, line.counted_value, 4)
        .Number(C::CountedQuantity, line.counted_quantity, 4)
        .Text(C::Origin, line.origin ? std::to_string(*line.origin) : std::string());
    // back() is read after the possible change of sheet above, so the row lands on the sheet just
    // opened.
    book_->AddRow(invoice_sheets_.back(), row.cells());
}

OrFailure<bool> CalculationWorking::Close() { return book_->Close(); }

}  // namespace corvella::cli
