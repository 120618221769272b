/*
 * Takes in the returned file, optionally compares it with the file handed in, and only then writes
 * the items list, the optional workbook and the history in one joint replacement. Reading steps
 * hand on either a value or a Failure, and a Failure ends the run before any output file is
 * replaced. The comparison joins the two files by the item's code field and looks both ways: from
 * what was handed in to what came back, then the reverse. Everything is held in memory until the
 * writing at the end.
 */
#include "commands/return_command.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <set>

#include "cycle/fci_history.h"
#include "cycle/fci_items.h"
#include "fci_cycle.h"
#include "input/input_file.h"
#include "language/translation.h"
#include "output/atomic_file.h"
#include "output/exit_status.h"
#include "output/fci_items_workbook.h"
#include "output/input_errors.h"
#include "terminal/messages.h"
#include "terminal/terminal_text.h"
#include "text/input_limits.h"
#include "text/text_helpers.h"

namespace corvella::cli {

namespace fs = std::filesystem;

namespace {

// The item fields as the items file names its columns.
constexpr std::array<std::string_view, cycle::kItemFields> kFieldNames = {
    "descricao", "ncm", "codigo", "gtin", "unidade", "valor_saida", "valor_importado", "coeficiente"};

// The faults in the user's language: the words of each, in the order of
// cycle::ReturnedFault; what each tells is decided with them in fci_cycle.h.
std::string FaultText(const cycle::ReturnedFileFault& fault) {
    // A text's position is the numeric value of its fault, so a new fault needs its text at the
    // same place; a missing one still compiles and leaves an empty string at the end. The array is
    // static, so Tr runs at the first fault only and later calls reuse those words. The two texts
    // that name limits are filled here, since their numbers are constants (the shift by 10 turns
    // bytes into KB); the other placeholders stay open for the fault's own details.
    static const std::array<std::string, cycle::kReturnedFaultKinds> patterns = {
        Tr("the line is not a record (a record starts and ends with \"|\")"),
        Tr("the 5020 record is cut short: it lacks item fields"),
        Tr("the 5020 record has no FCI number (8-4-4-4-12 hexadecimal digits)"),
        Tr("the FCI number \"{1}\" is not hexadecimal"),
        Tr("the 5020 record has a second FCI number, \"{1}\""),
        Tr("the 5020 record has {1} fields besides its FCI number, where an item has 8 (a \"|\" inside a "
           "field?)"),
        Tr("the 5020 record's {3} is not of its shape: \"{1}\""),
        Tr("the FCI number {1} was given to the item of line {2} already"),
        Fill(Tr("the line is longer than any record can be ({1} KB, {2} fields)"),
             {std::to_string(cycle::kRecordLineBytes >> 10), std::to_string(cycle::kRecordFieldsMost)}),
        Fill(Tr("the file has more items than an FCI file ever holds ({1})"),
             {Count(cycle::kReturnedItemsMost)}),
        Tr("the file has no 5020 record"),
    };
    // Must come after patterns, which it reads; the lambda needs no capture because patterns is
    // static.
    static const cycle::ReturnedFaultWords words = [] {
        cycle::ReturnedFaultWords built{};
        for (std::size_t i = 0; i < patterns.size(); ++i) built.patterns[i] = patterns[i];
        built.field_names = kFieldNames;
        return built;
    }();
    return cycle::ReturnedFaultText(fault, words);
}

// The file's items, its texts in UTF-8; a failure naming the file and line.
OrFailure<cycle::ReturnedFile> ReadItems(const fs::path& file) {
    auto text = ReadTextFile(file, std::nullopt, limits::kRecordFileBytes);
    if (const auto* failure = std::get_if<Failure>(&text)) return *failure;
    cycle::ReturnedFile read = cycle::ReadReturnedFile(std::get<TextFile>(text).text);
    if (read.fault) {
        if (read.fault->line == 0) return Failure{Fill("{1}: {2}", {file.string(), FaultText(*read.fault)})};
        return Failure{Fill(Tr("{1}: line {2}: {3}"),
                            {file.string(), std::to_string(read.fault->line), FaultText(*read.fault)})};
    }
    return read;
}

// The 5020 records of the file handed in, as its lines have them.
struct SubmittedItem {
    // Counted from 1 over all lines of the file, not only the 5020 records, so it matches what an
    // editor shows.
    std::size_t line;
    std::array<std::string, cycle::kItemFields> fields;
};

// Collects only the 5020 records and passes over every other line without complaint. A file with
// none gives an empty list, not a failure; Differences then reports each returned item as not
// handed in.
OrFailure<std::vector<SubmittedItem>> ReadSubmitted(const fs::path& file) {
    auto text = ReadTextFile(file, std::nullopt, limits::kRecordFileBytes);
    if (const auto* failure = std::get_if<Failure>(&text)) return *failure;
    const std::string& bytes = std::get<TextFile>(text).text;
    std::vector<SubmittedItem> items;
    std::size_t line = 0;
    std::optional<cycle::ReturnedFileFault> fault;  // a 5020 record without its eight fields, or no record
    ForEachLine(bytes, [&](std::string_view record, bool) {
        // Counted before any of the returns below, so that skipped lines keep the numbering true.
        ++line;
        // Returning from the callback ends only this line's turn, so after a fault the remaining
        // lines are passed over here and the first fault is the one reported.
        if (fault) return;
        // In a file with CRLF line ends the "\r" would otherwise follow the closing "|" and the
        // line would not end as a record does.
        if (record.ends_with('\r')) record.remove_suffix(1);
        if (!record.starts_with("|5020|") || !cycle::IsRecordLine(record)) return;
        // A record of the file handed in has its code and eight fields: one
        // past a record's limits is no record of it.
        if (record.size() > cycle::kRecordLineBytes ||
            cycle::RecordFieldCount(record) > cycle::kRecordFieldsMost) {
            fault = cycle::ReturnedFileFault{cycle::ReturnedFault::LineTooLong, line, {}};
            return;
        }
        // By now the record is within both limits, so the split is bounded. fields[0] is the code
        // 5020 itself, hence at least nine entries for eight item fields, and field f of the item
        // is entry f + 1.
        const auto fields = cycle::RecordFields(record);
        if (fields.size() < 1 + cycle::kItemFields) {
            fault = cycle::ReturnedFileFault{cycle::ReturnedFault::ItemCutShort, line, {}};
            return;
        }
        SubmittedItem item{line, {}};
        // The item keeps its own copies, because the file's bytes are gone once this function
        // returns.
        for (std::size_t f = 0; f < cycle::kItemFields; ++f) item.fields[f] = std::string(fields[1 + f]);
        items.push_back(std::move(item));
    });
    if (fault) {
        return Failure{
            Fill(Tr("{1}: line {2}: {3}"), {file.string(), std::to_string(fault->line), FaultText(*fault)})};
    }
    return items;
}

// What keeps the returned file from answering the one handed in: each item
// handed in must come back once, with the same fields, and nothing else.
std::vector<std::string> Differences(const std::vector<SubmittedItem>& submitted,
                                     const std::vector<cycle::ReturnedItem>& returned,
                                     const fs::path& submitted_file, const fs::path& returned_file) {
    // Each code's returned items, found once: a code given many times on
    // both sides costs its items, never their product.
    std::map<std::string, std::vector<const cycle::ReturnedItem*>> by_code;
    // The pointers lead into returned, which must stay unchanged while the map is in use. Each
    // list keeps file order, so line numbers are named in ascending order further down.
    for (const cycle::ReturnedItem& item : returned) by_code[item.fields[cycle::kCodeField]].push_back(&item);
    std::vector<std::string> differences;
    // handed_in gathers the codes for the reverse pass at the end; told_twice remembers which
    // repeated codes have been reported.
    std::set<std::string> handed_in, told_twice;
    for (const SubmittedItem& item : submitted) {
        const std::string& code = item.fields[cycle::kCodeField];
        handed_in.insert(code);
        const auto found = by_code.find(code);
        if (found == by_code.end()) {
            differences.push_back(Fill(Tr("item {1} ({2}, line {3}) is not in {4}"),
                                       {Quoted(code), submitted_file.filename().string(),
                                        std::to_string(item.line), returned_file.filename().string()}));
            continue;
        }
        const auto& comes_back = found->second;
        // With several returned items for one code there is no single one to compare fields with,
        // so the repetition itself is the difference and the fields are left alone.
        if (comes_back.size() > 1) {
            if (!told_twice.insert(code).second) continue;  // said once per code
            constexpr std::size_t kLinesNamed = 10;
            std::string lines;
            for (std::size_t i = 0; i < comes_back.size() && i < kLinesNamed; ++i)
                lines += (i == 0 ? "" : ", ") + std::to_string(comes_back[i]->line);
            // The number in brackets is the total, not the rest: for 12 returned lines the first
            // ten are named and the text closes with 12.
            if (comes_back.size() > kLinesNamed) lines += ", ... (" + Count(comes_back.size()) + ")";
            differences.push_back(
                Fill(Tr("item {1} comes back more than once (lines {2})"), {Quoted(code), lines}));
            continue;
        }
        // Exactly one returned item is left at this point. Fields are compared as text, not as
        // numbers, so "10,0" against "10,00" is a difference. Each differing field gets its own
        // message, up to eight for one item.
        const cycle::ReturnedItem& back = *comes_back.front();
        for (std::size_t f = 0; f < cycle::kItemFields; ++f) {
            if (back.fields[f] == item.fields[f]) continue;
            differences.push_back(
                Fill(Tr("item {1}, {2}: \"{3}\" was handed in, \"{4}\" came back (line {5})"),
                     {Quoted(code), kFieldNames[f], Quoted(item.fields[f]), Quoted(back.fields[f]),
                      std::to_string(back.line)}));
        }
    }
    // The reverse pass finds codes that only the returned file has. It reports per returned line,
    // so such a code on three lines gives three messages.
    for (const cycle::ReturnedItem& item : returned) {
        if (!handed_in.contains(item.fields[cycle::kCodeField]))
            differences.push_back(Fill(Tr("item {1} (line {2}) was not handed in"),
                                       {Quoted(item.fields[cycle::kCodeField]), std::to_string(item.line)}));
    }
    return differences;
}

}  // namespace

// Input that can't be read ends through ReportInputError, while two readable files that don't
// match end with kExitRejected, so a caller can tell the two apart.
int RunReturn(const ReturnOptions& options) {
    const fs::path returned_file = options.returned_file;
    auto read = ReadItems(returned_file);
    if (const auto* failure = std::get_if<Failure>(&read)) return ReportInputError(failure->message);
    const cycle::ReturnedFile& returned = std::get<cycle::ReturnedFile>(read);

    if (!options.submitted_file.empty()) {
        auto submitted = ReadSubmitted(options.submitted_file);
        if (const auto* failure = std::get_if<Failure>(&submitted)) return ReportInputError(failure->message);
        const auto differences = Differences(std::get<std::vector<SubmittedItem>>(submitted), returned.items,
                                             options.submitted_file, returned_file);
        // All differences are shown before the closing message, so that one run tells the user
        // everything that does not match.
        if (!differences.empty()) {
            for (const std::string& difference : differences)
                Show(Level::Error, Finding("not-answered", difference));
            ShowFollowing(Level::Error, "nothing-written",
                          Fill(Tr("{1} does not answer {2}: nothing was written"),
                               {returned_file.filename().string(),
                                fs::path(options.submitted_file).filename().string()}));
            return kExitRejected;
        }
    }

    std::vector<FciItem> items;
    std::vector<HistoryEntry> entries;
    for (const cycle::ReturnedItem& item : returned.items) {
        if (item.number_was_lower_case) {
            ShowNote(Fill(Tr("{1}: line {2}: the FCI number was in lower case; it is written in upper case"),
                          {returned_file.filename().string(), std::to_string(item.line)}));
        }
        // Every item goes into the items file, but only one whose coefficient text yields a band
        // becomes a history entry. The history can therefore gain fewer numbers than there are
        // items.
        items.push_back({item.fields, item.fci_number, ItemStatus::Returned});
        if (const auto band = cycle::BandOfText(item.fields[cycle::kCoefficientField])) {
            entries.push_back({item.fields[cycle::kCodeField], *band, item.fci_number,
                               item.fields[cycle::kCoefficientField], item.fields[cycle::kNcmField],
                               item.fields[cycle::kDescriptionField], returned_file.filename().string()});
        }
    }

    // The history is read and checked before anything is written: a
    // damaged one refuses the run with nothing changed.
    HistoryUpdate history;
    if (!options.history_file.empty()) {
        auto updated = HistoryWithEntries(options.history_file, entries);
        if (const auto* failure = std::get_if<Failure>(&updated)) return ReportInputError(failure->message);
        history = std::move(std::get<HistoryUpdate>(updated));
    }
    // fci-itens.csv and the history are written together: both or neither.
    std::error_code error;
    const fs::path output_folder = options.output_folder;
    // True only when this call created the folder; a folder that was there before is never removed
    // after a failed write.
    const bool made_folder = fs::create_directories(output_folder, error);
    const fs::path items_file = output_folder / kFciItemsFileName;
    const std::string items_bytes = FciItemsCsv(items);
    // The bytes and paths listed here are also held in named values that live until the
    // replacement is done.
    std::vector<FileReplacement> files = {{items_file, items_bytes}};
    // An empty string stands for "no workbook wanted": it is no Failure, and both the file list
    // and the closing printout test for it.
    auto workbook_bytes =
        options.items_workbook ? FciItemsWorkbook::Bytes(items) : OrFailure<std::string>(std::string());
    if (const auto* failure = std::get_if<Failure>(&workbook_bytes))
        return ReportInputError(failure->message);
    const fs::path workbook_file = output_folder / kFciItemsWorkbookFileName;
    if (!std::get<std::string>(workbook_bytes).empty())
        files.push_back({workbook_file, std::get<std::string>(workbook_bytes)});
    // A history that gained nothing is left untouched on disk. The test does not look at
    // history_file, so a default HistoryUpdate has to count zero added.
    if (history.added > 0) files.push_back({options.history_file, history.bytes});
    if (auto written = ReplaceFilesTogether(files); std::holds_alternative<Failure>(written)) {
        if (made_folder) fs::remove(output_folder, error);  // only when still empty
        return ReportInputError(std::get<Failure>(written).message);
    }

    // Printed only after the replacement succeeded, so the paths named below are files already in
    // place.
    std::printf("%s\n", Fill(Tr("{1} items with their FCI numbers from {2}"),
                             {Count(items.size()), returned_file.filename().string()})
                            .c_str());
    std::printf("  %s\n", Fill(Tr("items and numbers: {1}"), {items_file.string()}).c_str());
    if (!std::get<std::string>(workbook_bytes).empty())
        std::printf("  %s\n", Fill(Tr("the same, as a workbook: {1}"), {workbook_file.string()}).c_str());
    // Shown whenever a history was asked for, even with 0 numbers added, when the file itself was
    // not rewritten.
    if (!options.history_file.empty()) {
        std::printf("  %s\n", Fill(Tr("history:           {1} ({2} numbers added)"),
                                   {options.history_file, Count(history.added)})
                                  .c_str());
    }
    return kExitAccepted;
}

}  // namespace corvella::cli
