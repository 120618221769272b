#include "cycle/fci_history.h"

#include <algorithm>
#include <optional>

#include "input/input_file.h"
#include "language/translation.h"
#include "terminal/terminal_text.h"
#include "text/csv_reader.h"
#include "text/csv_writer.h"
#include "text/input_limits.h"

namespace corvella::cli {

namespace fs = std::filesystem;

namespace {

// The history's columns, in the order it is written.
const std::vector<std::string> kHistoryColumns = {"codigo", "faixa",     "numero_fci",     "coeficiente",
                                                  "ncm",    "descricao", "arquivo_retorno"};

// The columns of a history as its header has them (a spreadsheet may have
// moved, added or dropped some) and its separator.
struct HistoryLayout {
    std::vector<std::string> columns = kHistoryColumns;
    char delimiter = ';';
};

// An entry as a line of a history laid out so: each of its columns that is
// one of the history's gets its value; any other column stays empty.
std::string HistoryLine(const HistoryEntry& entry, const HistoryLayout& layout = {}) {
    const std::vector<std::string> values = {entry.code,
                                             std::string(cycle::BandLabel(entry.band)),
                                             entry.fci_number,
                                             entry.coefficient,
                                             entry.ncm,
                                             AsSpreadsheetText(entry.description),
                                             AsSpreadsheetText(entry.returned_file)};
    std::vector<std::string> fields;
    for (const std::string& column : layout.columns) {
        const auto known = std::find(kHistoryColumns.begin(), kHistoryColumns.end(), column);
        fields.push_back(known != kHistoryColumns.end()
                             ? values[static_cast<std::size_t>(known - kHistoryColumns.begin())]
                             : std::string());
    }
    return CsvLine(fields, layout.delimiter);
}

}  // namespace

namespace {

// The history's text as UTF-8; nothing when there is no file yet.
OrFailure<std::optional<std::string>> HistoryText(const fs::path& file) {
    std::error_code error;
    if (!fs::exists(file, error)) return std::optional<std::string>();
    auto text = ReadTextFile(file, std::nullopt, limits::kHistoryFileBytes);
    if (const auto* failure = std::get_if<Failure>(&text)) return *failure;
    return std::optional<std::string>(std::move(std::get<TextFile>(text).text));
}

struct ParsedHistory {
    std::vector<HistoryEntry> entries;
    HistoryLayout layout;
};

// The entries of the history's text and its layout; failures name file and
// line.
OrFailure<ParsedHistory> ParseHistory(const fs::path& file, std::string whole) {
    bool given = false;
    CsvStream csv([&](std::string& piece) -> OrFailure<bool> {
        if (given) return false;
        given = true;
        piece.swap(whole);
        return true;
    });
    const auto broken = [&](std::size_t line, const std::string& what) {
        return Failure{Fill(Tr("{1}: line {2}: {3}"), {file.string(), std::to_string(line), what})};
    };
    auto header = csv.Header();
    if (const auto* failure = std::get_if<Failure>(&header)) return *failure;
    if (const auto* bad = std::get_if<CsvError>(&header)) return broken(bad->line, bad->message);
    const CsvRow& names = std::get<CsvRow>(header);
    // New lines get the header's columns: a header of thousands of columns
    // would make every line added as wide.
    if (names.fields.size() > limits::kHistoryColumns) {
        return broken(names.line,
                      Fill(Tr("the history has {1} columns, where it has {2} of its own (a spreadsheet "
                              "may have added the others); a history may have {3} at most: refused"),
                           {Count(names.fields.size()), std::to_string(kHistoryColumns.size()),
                            std::to_string(limits::kHistoryColumns)}));
    }
    std::vector<std::size_t> at(kHistoryColumns.size(), names.fields.size());
    for (std::size_t i = 0; i < names.fields.size(); ++i) {
        const auto known = std::find(kHistoryColumns.begin(), kHistoryColumns.end(), names.fields[i]);
        if (known != kHistoryColumns.end()) at[static_cast<std::size_t>(known - kHistoryColumns.begin())] = i;
    }
    for (std::size_t c = 0; c < 3; ++c) {
        if (at[c] == names.fields.size())
            return broken(names.line, Fill(Tr("the history has no column {1}"), {kHistoryColumns[c]}));
    }
    ParsedHistory parsed;
    parsed.layout = {names.fields, csv.delimiter()};
    std::vector<HistoryEntry>& history = parsed.entries;
    for (;;) {
        auto next = csv.Next();
        if (const auto* failure = std::get_if<Failure>(&next)) return *failure;
        if (const auto* bad = std::get_if<CsvError>(&next)) return broken(bad->line, bad->message);
        const auto& row = std::get<std::optional<CsvRow>>(next);
        if (!row) break;
        const auto cell = [&](std::size_t c) {
            return at[c] < row->fields.size() ? row->fields[at[c]] : std::string();
        };
        HistoryEntry entry{cell(0), cycle::Band::UpTo40, cell(2), cell(3), cell(4), cell(5), cell(6)};
        const auto band = cycle::BandFromLabel(cell(1));
        if (entry.code.empty()) return broken(row->line, Tr("the item code is empty"));
        if (!band) {
            return broken(row->line,
                          Fill(Tr("\"{1}\" is no band (0-40, 40-70 or 70-100)"), {Quoted(cell(1))}));
        }
        if (!cycle::IsFciNumber(entry.fci_number))
            return broken(row->line, Fill(Tr("\"{1}\" is no FCI number"), {Quoted(entry.fci_number)}));
        entry.band = *band;
        entry.fci_number = cycle::UpperFciNumber(entry.fci_number);
        history.push_back(std::move(entry));
    }
    return parsed;
}

}  // namespace

OrFailure<std::vector<HistoryEntry>> ReadHistory(const fs::path& file) {
    auto text = HistoryText(file);
    if (const auto* failure = std::get_if<Failure>(&text)) return *failure;
    auto& whole = std::get<std::optional<std::string>>(text);
    if (!whole) return std::vector<HistoryEntry>{};
    auto parsed = ParseHistory(file, std::move(*whole));
    if (auto* failure = std::get_if<Failure>(&parsed)) return *failure;
    return std::move(std::get<ParsedHistory>(parsed).entries);
}

std::map<std::pair<std::string, cycle::Band>, std::string> LatestNumbers(
    const std::vector<HistoryEntry>& history) {
    std::map<std::pair<std::string, cycle::Band>, std::string> latest;
    for (const HistoryEntry& entry : history) latest[{entry.code, entry.band}] = entry.fci_number;
    return latest;
}

OrFailure<HistoryUpdate> HistoryWithEntries(const fs::path& file, const std::vector<HistoryEntry>& entries) {
    auto text = HistoryText(file);
    if (const auto* failure = std::get_if<Failure>(&text)) return *failure;
    const std::optional<std::string>& existing = std::get<std::optional<std::string>>(text);
    const OrFailure<ParsedHistory> history =
        existing ? ParseHistory(file, *existing) : OrFailure<ParsedHistory>(ParsedHistory{});
    if (const auto* failure = std::get_if<Failure>(&history)) return *failure;
    const HistoryLayout& layout = std::get<ParsedHistory>(history).layout;
    // A number stands for one item's band: given again for the same item
    // and band it is there already (a return run twice); given to another
    // item or band, the history or the returned file is wrong, and nothing
    // is written.
    std::map<std::string, const HistoryEntry*> known;
    for (const HistoryEntry& entry : std::get<ParsedHistory>(history).entries)
        known.emplace(entry.fci_number, &entry);
    std::string added;
    std::size_t count = 0;
    for (const HistoryEntry& entry : entries) {
        const auto [at, added_now] = known.emplace(entry.fci_number, &entry);
        if (!added_now) {
            if (at->second->code == entry.code && at->second->band == entry.band) continue;
            return Failure{
                Fill(Tr("{1}: the FCI number {2} is there for item {3} (band {4}); the returned file "
                        "gives it to item {5} (band {6}): nothing was written"),
                     {file.string(), entry.fci_number, Quoted(at->second->code),
                      cycle::BandLabel(at->second->band), Quoted(entry.code), cycle::BandLabel(entry.band)})};
        }
        added += HistoryLine(entry, layout);  // in the history's own columns and separator
        ++count;
    }
    if (count == 0) return HistoryUpdate{};
    // The lines already there, as read (in UTF-8, whatever a spreadsheet
    // saved them in), then the new ones.
    std::string bytes;
    if (existing) {
        bytes = std::string(kUtf8Bom) + *existing;
        if (bytes.back() != '\n') bytes += "\r\n";
    } else {
        bytes = std::string(kUtf8Bom) + CsvLine(kHistoryColumns);
    }
    bytes += added;
    // A history past its limit could not be read next month.
    if (bytes.size() > limits::kHistoryFileBytes) {
        return Failure{
            Fill(Tr("{1}: with these numbers the history would pass {2} MB, the most a history may be: keep "
                    "it aside and start a new one"),
                 {file.string(), std::to_string(limits::kHistoryFileBytes >> 20)})};
    }
    return HistoryUpdate{std::move(bytes), count};
}

}  // namespace corvella::cli
