// calculo-fci.xlsx: the working an accountant or an auditor checks, written
// beside the items file: a sheet of products (each with its coefficient, or
// the reason it has none), one of their inputs, and one of every invoice
// line used in the sums. Each sheet's columns are named once, below; a
// month of more invoice lines than a sheet holds goes on in "Notas 2",
// "Notas 3"...
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/or_failure.h"
#include "coefficient/calculation.h"
#include "coefficient/decimal.h"
#include "coefficient/invoice_rules.h"

namespace corvella::cli {

class TableWorkbook;

// One invoice line used in the sums, as the working shows it.
struct WorkingInvoiceLine {
    std::string key;     // the invoice's 44 digits
    std::string number;  // nNF
    std::string date;    // of issue
    std::string cfop;
    std::string kind;                    // "importação", "venda interestadual", "venda interna", "compra"
    std::string code;                    // cProd, as on the invoice
    std::string counted_as;              // the product or input it counts for
    std::string unit;                    // uCom
    coefficient::Decimal quantity;       // qCom
    coefficient::Decimal product_value;  // vProd
    coefficient::Decimal taken_off;      // discount, ICMS and FCP taken off
    coefficient::Decimal counted_value;
    coefficient::Decimal counted_quantity;
    std::optional<int> origin;  // ICMS orig
};

// The words of a line's role in the sheet of invoice lines (its "Tipo").
std::string_view WorkingKindOf(coefficient::LineRole role);

class CalculationWorking {
  public:
    // invoice_rows_per_sheet: the rows of invoice lines one sheet takes
    // (all a sheet holds but its header, unless a test asks for fewer).
    static OrFailure<std::unique_ptr<CalculationWorking>> Create(const std::filesystem::path& file,
                                                                 std::size_t invoice_rows_per_sheet = 0);
    ~CalculationWorking();
    CalculationWorking(const CalculationWorking&) = delete;
    CalculationWorking& operator=(const CalculationWorking&) = delete;

    // A product with its coefficient and its inputs (per_unit: each
    // input's quantity per unit of the product); one with a problem shows
    // only its code, description and the problem.
    void AddProduct(const coefficient::ProductResult& result, const std::string& description,
                    const std::map<std::string, coefficient::Decimal>& per_unit);
    void AddInvoiceLine(const WorkingInvoiceLine& line);
    // The sheets the invoice lines took (1 unless the month was larger
    // than a sheet).
    std::size_t InvoiceSheets() const { return invoice_sheets_.size(); }
    // Writes the file; a failure says why.
    OrFailure<bool> Close();

  private:
    explicit CalculationWorking(std::unique_ptr<TableWorkbook> book, std::size_t invoice_rows_per_sheet);
    std::size_t AddInvoiceSheet();

    std::unique_ptr<TableWorkbook> book_;
    std::size_t products_sheet_ = 0, inputs_sheet_ = 0;
    std::vector<std::size_t> invoice_sheets_;
    std::size_t invoice_rows_per_sheet_;
    std::size_t rows_in_last_sheet_ = 0;
};

}  // namespace corvella::cli
