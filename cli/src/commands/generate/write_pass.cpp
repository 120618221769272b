/*
 * Writes an FCI file through one library session: the prepared opening records, then each item
 * that ForEachCheckedItem hands over, then the closing records. A lookup by item code and band
 * decides whether an item goes to the writer or is kept with the number it has; written and kept
 * items also get a row in the CSV file and, when asked for, in the workbook. Both of those files
 * are closed and checked before the closing records go out. The report is taken last, so it covers
 * the closing records too.
 */
#include "commands/generate/write_pass.h"

#include <array>
#include <optional>

#include "language/translation.h"
#include "output/fci_items_workbook.h"
#include "records/library_session.h"
#include "terminal/messages.h"

namespace corvella::cli {

namespace fs = std::filesystem;

namespace {

// The number the history holds for the item's code and band, if any.
std::optional<std::string> KnownNumber(const std::array<std::string, cycle::kItemFields>& fields,
                                       const KnownNumbers& known) {
    if (known.empty()) return std::nullopt;
    const auto band = cycle::BandOfText(fields[cycle::kCoefficientField]);
    // Coefficient text that gives no band counts as having no known number, so the item is
    // submitted.
    if (!band) return std::nullopt;
    const auto found = known.find({fields[cycle::kCodeField], *band});
    if (found == known.end()) return std::nullopt;
    return found->second;
}

}  // namespace

OrFailure<Written> WriteFciFile(const GenerateOptions& options, const fs::path& folder,
                                const FciRecords& opening, ItemsCheck& check, TextStream& stream,
                                const NcmCodes& ncm_codes, const KnownNumbers& known) {
    // The session is opened with this route, so the route is declared first and outlives it.
    MessageRoute route(options.encoding, /*echo=*/true);
    auto session = LibrarySession::Open(folder, options.input_folder, route);
    if (const auto* failure = std::get_if<Failure>(&session)) return *failure;
    RecordWriter writer(options.encoding);
    for (const PendingRecord& record : opening.records) writer.Write(record);
    Written written;
    // fci-itens.csv, a line per item as it goes: every item written, and
    // every item left out with the number it keeps.
    const fs::path items_path = folder / kFciItemsFileName;
    auto items_file = FciItemsWriter::Create(items_path);
    if (const auto* failure = std::get_if<Failure>(&items_file)) return *failure;
    FciItemsWriter& items = *std::get<std::unique_ptr<FciItemsWriter>>(items_file);
    // fci-itens.xlsx beside it, for people (nothing in a build without the writer).
    OrFailure<std::unique_ptr<FciItemsWorkbook>> items_workbook = std::unique_ptr<FciItemsWorkbook>();
    // Without the option the variant keeps its null pointer, and the workbook steps below are
    // skipped.
    if (options.items_workbook) items_workbook = FciItemsWorkbook::Create(folder / kFciItemsWorkbookFileName);
    if (const auto* failure = std::get_if<Failure>(&items_workbook)) return *failure;
    FciItemsWorkbook* workbook = std::get<std::unique_ptr<FciItemsWorkbook>>(items_workbook).get();
    PendingRecord record;
    const auto failure = ForEachCheckedItem(options, check, stream, ncm_codes, [&](ComposedItem& composed) {
        const auto number = KnownNumber(composed.fields, known);
        if (!number) {
            // The record is built before composed.fields is moved into item below; the other way
            // round it would be built from moved-from strings.
            ItemRecord(composed, options.encoding, record);
            if (!writer.Write(record)) return;  // erro.txt has it, and the summary
            ++written.items;
        }
        FciItem item{std::move(composed.fields), number.value_or(""),
                     number ? ItemStatus::Kept : ItemStatus::Submitted};
        items.Add(item);
        if (workbook != nullptr) workbook->Add(item);
        if (!number) return;
        // The move comes last, after both files have had their row from item. Past kKeptListed
        // only the count grows.
        if (written.first_kept.size() < kKeptListed) written.first_kept.push_back(std::move(item));
        ++written.kept;
    });
    if (failure) return Failure{failure->Shown()};
    if (!items.Close())
        return Failure{Fill(Tr("{1}: cannot be written (the disk may be full)"), {items_path.string()})};
    if (workbook != nullptr) {
        auto closed = workbook->Close();
        if (const auto* failure = std::get_if<Failure>(&closed))
            return Failure{
                Fill("{1}: {2}", {(folder / kFciItemsWorkbookFileName).string(), failure->message})};
    }
    FciRecords closing;
    ComposeClosing(closing);
    for (const PendingRecord& closing_record : closing.records) writer.Write(closing_record);
    written.report = writer.report();
    return written;  // the session ends here and log.txt is written
}

}  // namespace corvella::cli
