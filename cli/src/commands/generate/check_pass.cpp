#include "commands/generate/check_pass.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <tuple>
#include <utility>

#include "input/item_rules.h"
#include "input/workbook/sheet_cells.h"
#include "language/translation.h"
#include "records/record_composer.h"
#include "terminal/messages.h"
#include "terminal/progress_bar.h"
#include "terminal/terminal_text.h"
#include "text/csv_reader.h"

namespace corvella::cli {

namespace fs = std::filesystem;

namespace {

// Past this many problems the check stops: the file needs a look anyway.
constexpr std::size_t kProblemsCollected = 1000;

// A finding about the items file with its place: "items.csv: line 7,
// column 4 (gtin): ..." or, for a workbook, "itens.xlsx, sheet Itens,
// cell D7 (gtin): ..." (its lines are the sheet's rows, its columns the
// sheet's).
Finding Where(const GenerateOptions& options, std::size_t line, std::size_t column,
              const std::string& column_name, const std::string& message, std::string_view code = "item") {
    Finding finding(code, message);
    finding.file = options.items_file;
    finding.line = line;
    finding.column = column;
    finding.field = column_name;
    const std::string& file = options.items_file;
    if (options.workbook_sheet) {
        finding.sheet = *options.workbook_sheet;
        if (column != 0) finding.cell = CellReference(line, column);
        finding.shown = Fill("{1}: {2}", {WorkbookPlace(fs::path(file).filename().string(),
                                                        *options.workbook_sheet, line, column, column_name),
                                          message});
        return finding;
    }
    const std::string line_text = std::to_string(line);
    const std::string column_text = std::to_string(column);
    if (column == 0) {
        finding.shown = Fill(Tr("{1}: line {2}: {3}"), {file, line_text, message});
    } else if (column_name.empty()) {
        finding.shown = Fill(Tr("{1}: line {2}, column {3}: {4}"), {file, line_text, column_text, message});
    } else {
        finding.shown = Fill(Tr("{1}: line {2}, column {3} ({4}): {5}"),
                             {file, line_text, column_text, column_name, message});
    }
    return finding;
}

Finding Where(const GenerateOptions& options, const InputProblem& problem) {
    return Where(options, problem.line, problem.column, problem.column_name, problem.message);
}

Finding Where(const GenerateOptions& options, const CsvError& error) {
    return Where(options, error.line, error.column, "", error.message, "items-file");
}

// Reads every row of the items file through reader: each item to on_item,
// each row that waits for the file's decimal mark to on_pending. Stops at
// the first failure to read, which it answers.
template <typename OnItem, typename OnPending>
std::optional<Finding> ForEachRow(TextStream& stream, ItemReader& reader, const GenerateOptions& options,
                                  ItemsResult& result, ProgressBar& progress, OnItem on_item,
                                  OnPending on_pending) {
    CsvStream csv([&stream](std::string& piece) { return stream.Next(piece); });
    if (options.workbook_sheet) csv.AllowShortRows();  // a sheet's rows end at their last cell
    auto header = csv.Header();
    if (auto* failure = std::get_if<Failure>(&header)) return Finding("items-file", failure->message);
    if (auto* error = std::get_if<CsvError>(&header)) return Where(options, *error);
    CsvRow& header_row = std::get<CsvRow>(header);
    for (std::string& field : header_row.fields) NormaliseNfcInPlace(field);
    if (!reader.ReadHeader(header_row, result)) return std::nullopt;
    for (;;) {
        auto next = csv.Next();
        if (auto* failure = std::get_if<Failure>(&next)) return Finding("items-file", failure->message);
        if (auto* error = std::get_if<CsvError>(&next)) return Where(options, *error);
        auto& row = std::get<std::optional<CsvRow>>(next);
        if (!row) return std::nullopt;
        // macOS writes accents decomposed: every cell in NFC.
        for (std::string& field : row->fields) NormaliseNfcInPlace(field);
        if (auto item = reader.ReadRow(*row, result)) {
            on_item(*item);
        } else if (reader.last_row_pending()) {
            on_pending(*row);
        }
        progress.Update(static_cast<std::size_t>(stream.consumed()));
        if (result.problems.size() >= kProblemsCollected) return std::nullopt;
    }
}

// What the check does with each item and with what the reader found.
class CheckPass {
  public:
    CheckPass(const GenerateOptions& options, WarningLog& warnings, ItemsCheck& check)
        : options_(options),
          items_name_(fs::path(options.items_file).filename().string()),
          warnings_(warnings),
          check_(check) {}

    // The item composed as it will be written, put through the item rules
    // and kept in spool.
    void Keep(const Item& item, RecordSpool& spool) {
        ++check_.items;
        FciRecords composed;
        const ComposedItem composed_item = ComposeItem(item, options_.encoding, items_name_, composed);
        // The code as the record holds it: the returned file gives it so.
        codes_.push_back(CodeAt::Of(composed_item.fields[cycle::kCodeField], item.line));
        spool.Put(composed_item);
        for (Finding& problem : composed.problems) check_.problems.push_back(std::move(problem));
        for (const ItemWarning& warning : CheckItem(item)) {
            Warn(Where(options_, warning.line, 0, "", warning.message, warning.code));
        }
        for (const Finding& warning : composed.cut_warnings) Warn(warning);
    }

    // From the first row that waits for the decimal mark on, warnings wait
    // in the spool in their place, so that they are reported in file order
    // once that row is read (nullptr: reported at once).
    void DeferWarningsTo(RecordSpool* spool) { deferred_to_ = spool; }

    void Warn(const Finding& warning) {
        if (deferred_to_ != nullptr) {
            deferred_to_->Put(warning);
        } else {
            warnings_.Add(warning);
        }
    }

    // The reader's warnings and notes so far, reported and emptied.
    void Report(ItemsResult& result) {
        for (const InputProblem& warning : result.warnings) Warn(Where(options_, warning));
        result.warnings.clear();
        for (const std::string& note : result.notes) {
            if (notes_shown_++ < WarningLog::kShownOnTerminal) ShowNote(note);
        }
        result.notes.clear();
    }

    // The reader's problems, and the notes past those shown.
    void Finish(ItemsResult& result) {
        Report(result);
        check_.foreign_header = check_.foreign_header || result.foreign_header;
        for (const InputProblem& problem : result.problems)
            check_.problems.push_back(Where(options_, problem));
        result.problems.clear();
        if (notes_shown_ > WarningLog::kShownOnTerminal) {
            ShowFollowing(
                Level::Note, "more",
                Fill(Tr("... and {1} more notes"), {Count(notes_shown_ - WarningLog::kShownOnTerminal)}));
            notes_shown_ = WarningLog::kShownOnTerminal;
        }
    }

    // An item code on two rows: the returned file could not tell the two
    // items apart. A warning naming both lines; an error when a history of
    // FCI numbers is used, which is kept by item code.
    void ReportRepeatedCodes(RecordSpool& spool) {
        std::sort(codes_.begin(), codes_.end());
        std::map<std::uint64_t, std::string> repeated;  // the codes to name, by their hash
        for (std::size_t i = 1; i < codes_.size(); ++i)
            if (codes_[i].SameCode(codes_[i - 1])) repeated.emplace(codes_[i].Hash(), std::string());
        if (!repeated.empty()) NameRepeatedCodes(spool, repeated);
        for (std::size_t i = 1; i < codes_.size(); ++i) {
            if (!codes_[i].SameCode(codes_[i - 1])) continue;
            std::size_t first = i - 1;
            while (first > 0 && codes_[first - 1].SameCode(codes_[i])) --first;
            const Finding message = Where(
                options_, codes_[i].line, 0, "",
                Fill(Tr("the item code {1} is on line {2} too: the FCI numbers returned could not be told "
                        "apart"),
                     {Quoted(repeated[codes_[i].Hash()]), std::to_string(codes_[first].line)}),
                "repeated-code");
            if (options_.history_file.empty()) {
                warnings_.Add(message);
            } else {
                check_.problems.push_back(message);
            }
        }
        codes_ = {};
    }

  private:
    // The text of each repeated code, read back from the spool (only the
    // hashes were kept); the spool is read to its end.
    static void NameRepeatedCodes(RecordSpool& spool, std::map<std::uint64_t, std::string>& repeated) {
        if (!spool.Rewind()) return;
        RecordSpool::Entry entry;
        while (spool.Get(entry)) {
            const auto* composed = std::get_if<ComposedItem>(&entry);
            if (composed == nullptr) continue;
            const std::string& code = composed->fields[cycle::kCodeField];
            const auto at = repeated.find(CodeAt::Of(code, 0).Hash());
            if (at != repeated.end() && at->second.empty()) at->second = code;
        }
    }

    // An item code and its line in 12 bytes (its FNV-1a hash, 64 bits on
    // every system, in two halves): a million rows keep 12 MB, not the
    // codes themselves.
    struct CodeAt {
        std::uint32_t high, low, line;
        static CodeAt Of(std::string_view code, std::size_t line) {
            std::uint64_t hash = 14695981039346656037ull;
            for (const char c : code) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
            return {static_cast<std::uint32_t>(hash >> 32), static_cast<std::uint32_t>(hash),
                    static_cast<std::uint32_t>(line)};
        }
        bool SameCode(const CodeAt& other) const { return high == other.high && low == other.low; }
        std::uint64_t Hash() const { return (std::uint64_t{high} << 32) | low; }
        bool operator<(const CodeAt& other) const {
            return std::tie(high, low, line) < std::tie(other.high, other.low, other.line);
        }
    };
    static_assert(sizeof(CodeAt) == 12);

    std::vector<CodeAt> codes_;
    const GenerateOptions& options_;
    const std::string items_name_;
    WarningLog& warnings_;
    ItemsCheck& check_;
    std::size_t notes_shown_ = 0;
    RecordSpool* deferred_to_ = nullptr;
};

// The rows that waited for the file's decimal mark, read with it now and
// checked like the others; the spool is copied into a new one in file
// order, every entry an item ready to write.
std::unique_ptr<RecordSpool> ResolvePending(RecordSpool& spool, std::size_t entries, const CsvRow& header,
                                            DecimalMark mark, const NcmCodes& ncm_codes, CheckPass& pass,
                                            ItemsCheck& check) {
    auto resolved = std::make_unique<RecordSpool>();
    if (!spool.Rewind()) {
        check.problems.push_back(
            Fill(Tr("the temporary copy of the checked items could not be written: {1}"), {spool.failure()}));
        return resolved;
    }
    ItemReader reader(mark, ncm_codes);
    ItemsResult header_findings;  // told already by the check pass
    reader.ReadHeader(header, header_findings);
    ItemsResult result;
    pass.DeferWarningsTo(nullptr);
    RecordSpool::Entry entry;
    std::size_t read = 0;
    while (spool.Get(entry)) {
        if (const auto* warning = std::get_if<Finding>(&entry)) {
            pass.Warn(*warning);
            continue;
        }
        ++read;
        if (const auto* composed = std::get_if<ComposedItem>(&entry)) {
            resolved->Put(*composed);
            ++check.items;
        } else if (auto item = reader.ReadRow(std::get<CsvRow>(entry), result)) {
            pass.Keep(*item, *resolved);
        }
        pass.Report(result);
    }
    pass.Finish(result);
    if (read != entries) {
        check.problems.push_back(
            Fill(Tr("the temporary copy of the checked items could not be read back ({1} of {2})"),
                 {std::to_string(read), std::to_string(entries)}));
    }
    return resolved;
}

// The items read again from the file, with the mark the check found: the
// same rows give the same items, composed the same way.
std::optional<Finding> ForEachItemReadAgain(const GenerateOptions& options, const ItemsCheck& check,
                                            TextStream& stream, const NcmCodes& ncm_codes,
                                            const std::function<void(ComposedItem&)>& each) {
    if (!stream.Rewind()) return Fill(Tr("{1}: cannot be read again"), {options.items_file});
    ItemReader reader(check.mark, ncm_codes);
    ItemsResult result;
    const std::string items_name = fs::path(options.items_file).filename().string();
    ProgressBar progress(stderr, static_cast<std::size_t>(stream.size()), options.progress,
                         TrLater("writing"));
    std::size_t items = 0;
    bool changed = false;
    const auto failure = ForEachRow(
        stream, reader, options, result, progress,
        [&](const Item& item) {
            FciRecords findings;
            ComposedItem composed = ComposeItem(item, options.encoding, items_name, findings);
            changed = changed || !findings.problems.empty();
            if (changed) return;  // nothing unchecked goes to the library
            each(composed);
            ++items;
            result.notes.clear();
            result.warnings.clear();
        },
        [&](const CsvRow&) { changed = true; });
    progress.Finish();
    if (failure)
        return Finding("items-file",
                       Fill(Tr("{1} (the file changed while it was read)"), {failure->Shown()}));
    if (changed || !result.problems.empty() || items != check.items) {
        return Fill(Tr("{1}: the file changed while it was read"), {options.items_file});
    }
    return std::nullopt;
}

}  // namespace

std::optional<Finding> ForEachCheckedItem(const GenerateOptions& options, ItemsCheck& check,
                                          TextStream& stream, const NcmCodes& ncm_codes,
                                          const std::function<void(ComposedItem&)>& each) {
    if (!check.spooled) return ForEachItemReadAgain(options, check, stream, ncm_codes, each);
    // Every item the check composed: a spool that gives fewer ends the run
    // before anything is moved into place.
    ProgressBar progress(stderr, check.items, options.progress, TrLater("writing"));
    RecordSpool::Entry entry;
    std::size_t done = 0;
    for (; done < check.items && check.spool->Get(entry); progress.Update(++done)) {
        auto* composed = std::get_if<ComposedItem>(&entry);
        if (composed == nullptr) break;  // a row the check did not resolve
        each(*composed);
    }
    progress.Finish();
    if (done != check.items) {
        return Fill(Tr("the temporary copy of the checked items could not be read back ({1} of {2})"),
                    {std::to_string(done), std::to_string(check.items)});
    }
    return std::nullopt;
}

ItemsCheck CheckItems(const GenerateOptions& options, TextStream& stream, const NcmCodes& ncm_codes,
                      WarningLog& warnings) {
    ItemsCheck check;
    // Without a scratch file the writing pass reads the items file again.
    check.spool = std::make_unique<RecordSpool>();
    CheckPass pass(options, warnings, check);
    ItemReader reader(options.decimal_mark, ncm_codes);
    ItemsResult result;
    std::size_t pending = 0;
    ProgressBar progress(stderr, static_cast<std::size_t>(stream.size()), options.progress,
                         TrLater("checking"));
    const auto failure = ForEachRow(
        stream, reader, options, result, progress,
        [&](const Item& item) {
            pass.Keep(item, *check.spool);
            pass.Report(result);
        },
        [&](const CsvRow& row) {
            check.spool->Put(row);
            pass.DeferWarningsTo(check.spool.get());
            ++pending;
        });
    progress.Finish();
    if (failure) {
        check.problems.insert(check.problems.begin(), *failure);
        return check;
    }
    reader.ReportUnresolved(result);
    pass.Finish(result);
    if (check.problems.empty() && reader.rows() == 0) {
        check.problems.push_back(
            Fill(Tr("{1}: the file has a header but no item rows"), {options.items_file}));
    }
    if (!check.problems.empty()) return check;
    check.mark = reader.FileMark().value_or(options.decimal_mark);
    if (pending > 0) {
        // ReportUnresolved found no problem: the file has shown its mark.
        const std::size_t entries = check.items + pending;
        check.items = 0;
        auto resolved =
            ResolvePending(*check.spool, entries, reader.header(), check.mark, ncm_codes, pass, check);
        check.spool = std::move(resolved);
    }
    pass.ReportRepeatedCodes(*check.spool);
    check.spooled = check.problems.empty() && check.spool->Rewind();
    return check;
}

}  // namespace corvella::cli
