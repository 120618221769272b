// fci-itens.xlsx: fci-itens.csv as a workbook, for people. Excel opens the
// CSV with its GTINs and NCMs as numbers (7,89E+12), and saving it again
// loses their digits; here every code is a text cell and the values are
// numbers. The CSV stays, for ERPs.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/or_failure.h"
#include "cycle/fci_items.h"
#include "output/table_workbook.h"

namespace corvella::cli {

inline constexpr const char* kFciItemsWorkbookFileName = "fci-itens.xlsx";

class FciItemsWorkbook {
  public:
    // Nothing (and no failure) in a build without the workbook writer; a
    // failure names the file that cannot be written.
    static OrFailure<std::unique_ptr<FciItemsWorkbook>> Create(const std::filesystem::path& file);

    void Add(const FciItem& item);
    OrFailure<bool> Close();

    // The workbook of these items as bytes, for a file replaced with
    // others together; empty in a build without the workbook writer.
    static OrFailure<std::string> Bytes(const std::vector<FciItem>& items);

  private:
    explicit FciItemsWorkbook(std::unique_ptr<TableWorkbook> book) : book_(std::move(book)) {}
    std::unique_ptr<TableWorkbook> book_;
    std::size_t sheet_ = 0;
};

}  // namespace corvella::cli
