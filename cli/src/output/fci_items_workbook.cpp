/*
 * Turns FCI items into a one-sheet workbook, either straight into a file with Create, Add and
 * Close, or as bytes in memory with Bytes, which takes those same three steps on a scratch file.
 * Add gives no result: a cell that fails is remembered by the table workbook and told by Close, so
 * the workbook counts as written only once Close has succeeded.
 */
#include "output/fci_items_workbook.h"

#include <fstream>
#include <iterator>
#include <vector>

#include "language/translation.h"
#include "platform/cli_platform.h"

namespace corvella::cli {

OrFailure<std::unique_ptr<FciItemsWorkbook>> FciItemsWorkbook::Create(const std::filesystem::path& file) {
    auto created = TableWorkbook::Create(file);
    if (auto* failure = std::get_if<Failure>(&created)) return *failure;
    // The constructor is private, so std::make_unique could not reach it.
    std::unique_ptr<FciItemsWorkbook> items(
        new FciItemsWorkbook(std::move(std::get<std::unique_ptr<TableWorkbook>>(created))));
    items->sheet_ = items->book_->AddSheet("Itens", {kFciItemsColumns.begin(), kFciItemsColumns.end()});
    return items;
}

void FciItemsWorkbook::Add(const FciItem& item) {
    const auto values = FciItemValues(item);
    std::vector<TableCell> cells;
    cells.reserve(values.size());
    for (std::size_t column = 0; column < values.size(); ++column) {
        // Both ends of the range are amounts. Elsewhere the number stays empty, which makes the
        // cell text and keeps a code's leading zeros; an amount that does not parse falls back to
        // its text too.
        const bool amount = column >= kFciItemsFirstAmount && column <= kFciItemsLastAmount;
        cells.push_back({values[column],
                         amount ? coefficient::Decimal::ParsePortuguese(values[column]) : std::nullopt, 2});
    }
    book_->AddRow(sheet_, cells);
}

OrFailure<bool> FciItemsWorkbook::Close() { return book_->Close(); }

OrFailure<std::string> FciItemsWorkbook::Bytes(const std::vector<FciItem>& items) {
    namespace fs = std::filesystem;
    std::error_code error;
    auto folder = platform::MakeUniqueFolder(fs::temp_directory_path(error), "corvella-");
    if (auto* failure = std::get_if<Failure>(&folder)) return *failure;
    const fs::path scratch = std::get<fs::path>(folder);
    // Declared before the workbook, so destroyed after it: on an early return the workbook is
    // closed first, and then its folder goes.
    struct Removed {
        fs::path folder;
        ~Removed() {
            std::error_code ignored;
            fs::remove_all(folder, ignored);
        }
    } removed{scratch};
    auto created = Create(scratch / kFciItemsWorkbookFileName);
    if (auto* failure = std::get_if<Failure>(&created)) return *failure;
    FciItemsWorkbook& book = *std::get<std::unique_ptr<FciItemsWorkbook>>(created);
    for (const FciItem& item : items) book.Add(item);
    auto closed = book.Close();
    if (auto* failure = std::get_if<Failure>(&closed)) return *failure;
    std::ifstream in(scratch / kFciItemsWorkbookFileName, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // A file that could not be opened has failed without reaching its end.
    if (!in.good() && !in.eof())
        return Failure{Fill(Tr("{1}: cannot be written"), {kFciItemsWorkbookFileName})};
    return bytes;
}

}  // namespace corvella::cli
