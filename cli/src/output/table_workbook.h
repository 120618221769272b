// A workbook of plain tables (.xlsx), for the files a person opens in a
// spreadsheet: each sheet a header row and rows of text and numbers, codes
// kept as text so that no spreadsheet turns a GTIN into 7,89E+12. Written
// with libxlsxwriter a row at a time (its constant-memory mode): a sheet of
// a million rows costs no more memory than one of ten.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/or_failure.h"
#include "coefficient/decimal.h"

namespace corvella::cli {

struct TableCell {
    std::string text;                            // shown as text when there is no number
    std::optional<coefficient::Decimal> number;  // a number, shown with `decimals` places
    int decimals = 2;
};

class TableWorkbook {
  public:
    // The rows a sheet holds, its header's among them (Excel's limit).
    static constexpr std::size_t kRowsPerSheet = 1'048'576;

    static OrFailure<std::unique_ptr<TableWorkbook>> Create(const std::filesystem::path& file);
    ~TableWorkbook();
    TableWorkbook(const TableWorkbook&) = delete;
    TableWorkbook& operator=(const TableWorkbook&) = delete;

    // A new sheet with its header row; the sheet's number for AddRow.
    std::size_t AddSheet(const std::string& name, const std::vector<std::string>& headers);
    void AddRow(std::size_t sheet, const std::vector<TableCell>& cells);
    // Writes the file; a failure says why (the disk may be full).
    OrFailure<bool> Close();

    struct State;

  private:
    explicit TableWorkbook(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace corvella::cli
