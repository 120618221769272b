/*
 * Produces an FCI file from company data and an items CSV in two passes, so that output starts
 * only once the input has passed its checks. The check pass composes the items, spools their
 * records and logs the warnings in temporary files, and learns the file's decimal mark. The
 * writing pass sends opening, item and closing records through one library session into a staged
 * folder, taking items from the spool or, when that is incomplete, from a second reading of the
 * CSV. The staged folder is committed after the session has ended and the warnings are copied in.
 */
#include "commands/generate_command.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <utility>
#include <vector>

#include "commands/exit_status.h"
#include "input/company_file.h"
#include "input/input_errors.h"
#include "input/input_file.h"
#include "input/item_reader.h"
#include "input/item_rules.h"
#include "output/output_stage.h"
#include "output/run_summary.h"
#include "platform/cli_platform.h"
#include "platform/progress_bar.h"
#include "records/library_session.h"
#include "records/record_composer.h"
#include "records/record_sender.h"
#include "text/csv_reader.h"
#include "text/text_stream.h"

namespace corvella::cli {

namespace fs = std::filesystem;

namespace {

// Builds the company from the optional file, lays the option values over it, and only then checks
// the merged result, so a value absent from the file is no problem when an option gives it.
// Problems are gathered and returned together in one Failure.
OrFailure<Company> LoadCompany(const GenerateOptions& options) {
    CompanyResult result;
    if (!options.company_file.empty()) {
        auto text = ReadTextFile(options.company_file, options.input_encoding);
        if (auto* failure = std::get_if<Failure>(&text)) return *failure;
        const TextFile& file = std::get<TextFile>(text);
        if (!file.warning.empty()) std::fprintf(stderr, "corvella: warning: %s\n", file.warning.c_str());
        ReadCompanyText(file.text, result);
        // Only what reading the file found gets the file's name here; problems added by the later
        // checks may concern a value from an option and stay without it.
        for (std::string& problem : result.problems) problem = options.company_file + ": " + problem;
    }
    for (const CompanyKey& key : CompanyKeys()) {
        // Options are looked up under the first of the key's names only, so company_values must be
        // filled with that name. A value found here replaces the one from the file.
        const auto given = options.company_values.find(std::string(key.names.front()));
        if (given != options.company_values.end())
            result.company.*(key.field) = platform::ArgumentText(given->second);
    }
    // Runs after the merge and before the checks, so values from the file and from options are
    // judged in the same form.
    NormaliseCompanyCodes(result.company);
    RequireCompanyFields(result);
    CheckCompanyValues(result);
    std::vector<std::string> notes;
    // When municipio.res cannot be read as a file, the municipality check is skipped and the run
    // goes on.
    if (const auto table = ReadFileBytes(fs::path(options.input_folder) / "municipio.res");
        std::holds_alternative<std::string>(table)) {
        CheckMunicipality(result, ReadMunicipalities(std::get<std::string>(table)), notes);
    }
    for (const std::string& note : notes) std::fprintf(stderr, "corvella: note: %s\n", note.c_str());
    if (!result.problems.empty()) {
        std::string joined;
        for (const std::string& problem : result.problems) joined += (joined.empty() ? "" : "\n  ") + problem;
        return Failure{"company data:\n  " + joined};
    }
    return result.company;
}

std::string Where(const std::string& file, const InputProblem& problem) {
    std::string where = file + ": line " + std::to_string(problem.line);
    if (problem.column > 0) where += ", column " + std::to_string(problem.column);
    if (!problem.column_name.empty() && problem.column > 0) where += " (" + problem.column_name + ")";
    return where + ": " + problem.message;
}

// The NCM codes of ncm.res, sorted, for hints; empty when it cannot be read.
NcmCodes ReadNcmCodes(const fs::path& reference_folder) {
    NcmCodes codes;
    auto bytes = ReadFileBytes(reference_folder / "ncm.res");
    if (const auto* text = std::get_if<std::string>(&bytes)) {
        std::string_view rest = *text;
        bool header = true;
        while (!rest.empty()) {
            const auto end = rest.find('\n');
            // The last line may lack its newline: end is then npos, substr takes all that is left,
            // and rest becomes empty, which ends the loop.
            const std::string_view line = rest.substr(0, end);
            rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
            // exchange gives true for the first line and false from then on, so just the header
            // line is skipped.
            if (std::exchange(header, false)) continue;
            // The code is the first 8 bytes of the line; a shorter line, such as a blank one, adds
            // nothing.
            if (line.size() >= 8) codes.emplace_back(line.substr(0, 8));
        }
    }
    std::sort(codes.begin(), codes.end());
    return codes;
}

// Past this many problems the check stops: the file needs a look anyway.
constexpr std::size_t kProblemsCollected = 1000;
// Past this many, warnings and notes are counted on the terminal; the
// warnings file has every warning.
constexpr std::size_t kShownOnTerminal = 20;

// The run's warnings: the first shown on the terminal, all of them kept in
// a temporary file until they are written to the output folder's
// warnings.txt (the output folder is touched only after the check).
class WarningLog {
  public:
    WarningLog() : file_(std::tmpfile()) {}
    ~WarningLog() {
        if (file_ != nullptr) std::fclose(file_);
    }
    // The object owns the FILE; a copy would close the same one twice.
    WarningLog(const WarningLog&) = delete;
    WarningLog& operator=(const WarningLog&) = delete;

    void Add(const std::string& warning) {
        // The count and the first warnings are kept in memory whatever happens to the temporary
        // file, so strict mode and the terminal do not depend on it.
        if (count_ < kShownOnTerminal) first_.push_back(warning);
        ++count_;
        if (file_ != nullptr) std::fprintf(file_, "%s\n", warning.c_str());
    }
    std::size_t count() const { return count_; }
    const std::vector<std::string>& first() const { return first_; }

    void Show(const fs::path& file_name) const {
        for (const std::string& warning : first_)
            std::fprintf(stderr, "corvella: warning: %s\n", warning.c_str());
        // With 25 warnings, 20 are printed above and this line says "... and 5 more warnings".
        if (count_ > first_.size()) {
            std::fprintf(stderr, "corvella: ... and %zu more warnings, all of them in %s\n",
                         count_ - first_.size(), file_name.string().c_str());
        }
    }
    // Copies every warning to file (nothing when there is none).
    void WriteTo(const fs::path& file) const {
        if (count_ == 0 || file_ == nullptr) return;
        // The stream was last used for writing; it has to be flushed and repositioned before it
        // may be read.
        std::fflush(file_);
        std::rewind(file_);
        std::ofstream out(file, std::ios::binary);
        // Copies in blocks of 64 KB (1 << 16 = 65536 bytes), so the memory used does not grow with
        // the number of warnings.
        char buffer[1 << 16];
        for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file_)) > 0;) {
            out.write(buffer, static_cast<std::streamsize>(got));
        }
    }

  private:
    std::FILE* file_;
    std::size_t count_ = 0;
    std::vector<std::string> first_;
};

// The item records the check pass composed, kept in a temporary file so
// that the writing pass need not read and prepare the CSV again. Each record
// is its size, then its label and fields, each length-prefixed; it is
// written and read back with one call.
class RecordSpool {
  public:
    // tmpfile may give null; usable() is then false, Put does nothing, and the run falls back on
    // reading the CSV a second time.
    RecordSpool() : file_(std::tmpfile()) {}
    ~RecordSpool() {
        if (file_ != nullptr) std::fclose(file_);
    }
    RecordSpool(const RecordSpool&) = delete;
    RecordSpool& operator=(const RecordSpool&) = delete;

    bool usable() const { return file_ != nullptr && !failed_; }

    void Put(const PendingRecord& record) {
        if (!usable()) return;
        // Leaves room for the total size, which is known only once the texts are in the buffer and
        // is copied over these zero bytes below. A label of 10 bytes with fields of 4 and 0 bytes
        // makes 18 + 12 + 8 = 38, and 46 bytes are written with the size itself.
        buffer_.assign(sizeof(Size), '\0');
        AddText(record.label);
        for (const std::string& field : record.fields) AddText(field);
        const Size size = buffer_.size() - sizeof(Size);
        std::memcpy(buffer_.data(), &size, sizeof size);
        // A short write sets failed_ for good: later calls to Put return at once, and usable()
        // tells the check pass that the spool cannot be used.
        if (std::fwrite(buffer_.data(), 1, buffer_.size(), file_) != buffer_.size()) failed_ = true;
    }
    // Ready to read from the start; false when what was written did not all
    // reach the file (a full disk shows first at the flush).
    bool Rewind() {
        if (!usable()) return false;
        // The error flag has to be read before rewind, which clears it.
        if (std::fflush(file_) != 0 || std::ferror(file_)) failed_ = true;
        std::rewind(file_);
        return usable();
    }
    // The next record (of type), or false at the end.
    bool Get(const RecordType* type, PendingRecord& record) {
        // The type is not stored in the spool. The caller must pass the type the records were put
        // with, since the number of fields to read comes from it.
        record.type = type;
        Size size = 0;
        // The end of the file and a damaged record both give false, so the caller has to compare
        // the number of records read with the number it expects.
        if (std::fread(&size, sizeof size, 1, file_) != 1) return false;
        buffer_.resize(size);
        if (std::fread(buffer_.data(), 1, size, file_) != size) return false;
        std::string_view rest = buffer_;
        if (!TakeText(rest, record.label)) return false;
        record.fields.resize(type->fields.size());
        for (std::string& field : record.fields) {
            if (!TakeText(rest, field)) return false;
        }
        // Bytes left over mean that the record was put with more fields than this type has.
        return rest.empty();
    }

  private:
    using Size = std::uint64_t;

    void AddText(const std::string& text) {
        // The size is stored in the machine's own byte order, which is enough because the same
        // process reads it back.
        const Size size = text.size();
        buffer_.append(reinterpret_cast<const char*>(&size), sizeof size);
        buffer_ += text;
    }
    static bool TakeText(std::string_view& rest, std::string& text) {
        Size size = 0;
        if (rest.size() < sizeof size) return false;
        std::memcpy(&size, rest.data(), sizeof size);
        rest.remove_prefix(sizeof size);
        // The size read is compared with what is left before it is used. On failure rest has
        // already moved past the size, so the caller must give up the record.
        if (rest.size() < size) return false;
        text.assign(rest.substr(0, size));
        rest.remove_prefix(size);
        return true;
    }

    std::FILE* file_;
    bool failed_ = false;
    std::string buffer_;  // one record
};

// What the check pass over the items found.
struct ItemsCheck {
    std::vector<std::string> problems;
    std::size_t items = 0;
    std::optional<DecimalMark> mark;  // to read the second pass with
    bool spooled = false;             // every item is in the spool, ready to write
};

// shown goes on counting past the limit and is carried from call to call, so the caller can tell
// how many notes were held back: 23 notes leave shown at 23, with 20 printed and 3 to mention.
void ShowNotes(const std::vector<std::string>& notes, std::size_t& shown) {
    for (const std::string& note : notes) {
        if (shown++ < kShownOnTerminal) std::fprintf(stderr, "corvella: note: %s\n", note.c_str());
    }
}

// Reads every row of the items file through reader, calling each item in
// turn; stops at the first failure to read.
template <typename EachItem>
std::optional<std::string> ForEachRow(TextStream& stream, ItemReader& reader, const std::string& items_file,
                                      ItemsResult& result, ProgressBar& progress, EachItem each) {
    // The CSV reader pulls its text piece by piece from stream, so the file is not held in memory
    // as a whole.
    CsvStream csv([&stream](std::string& piece) { return stream.Next(piece); });
    auto header = csv.Header();
    if (auto* failure = std::get_if<Failure>(&header)) return failure->message;
    if (auto* error = std::get_if<CsvError>(&header)) {
        return items_file + ": line " + std::to_string(error->line) + ", column " +
               std::to_string(error->column) + ": " + error->message;
    }
    CsvRow& header_row = std::get<CsvRow>(header);
    // The header is normalised like the cells, before the reader matches column names, so a
    // decomposed accent does not hide a column.
    for (std::string& field : header_row.fields) NormaliseNfcInPlace(field);
    // A refused header is not a failure to read: nullopt is returned, and the caller has to look
    // at result for the reason.
    if (!reader.ReadHeader(header_row, result)) return std::nullopt;
    for (;;) {
        auto next = csv.Next();
        if (auto* failure = std::get_if<Failure>(&next)) return failure->message;
        if (auto* error = std::get_if<CsvError>(&next)) {
            return items_file + ": line " + std::to_string(error->line) + ", column " +
                   std::to_string(error->column) + ": " + error->message;
        }
        auto& row = std::get<std::optional<CsvRow>>(next);
        if (!row) return std::nullopt;
        // macOS writes accents decomposed: every cell in NFC.
        for (std::string& field : row->fields) NormaliseNfcInPlace(field);
        // A row that yields no item does not reach each; anything the reader noted about it stays
        // in result for the caller.
        if (auto item = reader.ReadRow(*row, result)) each(*item);
        progress.Update(static_cast<std::size_t>(stream.consumed()));
        // Also ends without a failure, so the problems collected so far are reported as usual.
        if (result.problems.size() >= kProblemsCollected) return std::nullopt;
    }
}

// The first pass: every row read and every item composed as it will be
// written, so that each problem and warning is known before anything is.
ItemsCheck CheckItemsFile(const GenerateOptions& options, TextStream& stream, const NcmCodes& ncm_codes,
                          WarningLog& warnings, RecordSpool& spool) {
    ItemsCheck check;
    std::size_t notes_shown = 0;
    ItemReader reader(options.decimal_mark, ncm_codes);
    ItemsResult result;
    const std::string items_name = fs::path(options.items_file).filename().string();
    ProgressBar progress(stderr, static_cast<std::size_t>(stream.size()), options.progress, "checking");
    const auto failure =
        ForEachRow(stream, reader, options.items_file, result, progress, [&](const Item& item) {
            // The writing pass expects exactly this many records from the spool, so an item has to
            // compose to one record. With more than one, the records at the end would be left
            // unread.
            ++check.items;
            FciRecords composed;
            ComposeItem(item, options.encoding, items_name, composed);
            for (std::string& problem : composed.problems) check.problems.push_back(std::move(problem));
            for (const PendingRecord& record : composed.records) spool.Put(record);
            for (const ItemWarning& warning : CheckItem(item)) {
                warnings.Add(options.items_file + ": line " + std::to_string(warning.line) + ": " +
                             warning.message);
            }
            for (const std::string& warning : composed.cut_warnings) warnings.Add(warning);
            // result is shared by all the rows, so its warnings are moved to the log and cleared
            // after each item. That also picks up warnings from earlier rows that gave no item,
            // and keeps the list short.
            for (const InputProblem& warning : result.warnings)
                warnings.Add(Where(options.items_file, warning));
            result.warnings.clear();
            ShowNotes(result.notes, notes_shown);
            result.notes.clear();
        });
    progress.Finish();
    if (failure) {
        // Put first, so that the reason the reading stopped heads the list. The early return
        // leaves spooled false and mark empty.
        check.problems.insert(check.problems.begin(), *failure);
        return check;
    }
    // Warnings from rows after the last item have had no later call to collect them.
    for (const InputProblem& warning : result.warnings) warnings.Add(Where(options.items_file, warning));
    // Called after the last row and before problems and notes are read from result, so what it
    // adds to them is still reported.
    reader.ReportUnresolved(result);
    for (const InputProblem& problem : result.problems)
        check.problems.push_back(Where(options.items_file, problem));
    // Said only when nothing else is wrong: a refused header also leaves the row count at zero,
    // and its own problem explains that better.
    if (check.problems.empty() && reader.rows() == 0) {
        check.problems.push_back(options.items_file + ": the file has a header but no item rows");
    }
    ShowNotes(result.notes, notes_shown);
    if (notes_shown > kShownOnTerminal) {
        std::fprintf(stderr, "corvella: ... and %zu more notes\n", notes_shown - kShownOnTerminal);
    }
    check.mark = reader.FileMark();
    // Values that waited for the file's decimal mark are read in the
    // writing pass: the spool lacks their items then.
    check.spooled = spool.usable() && reader.ambiguous() == 0;
    return check;
}

}  // namespace

// The order matters: name clashes, reference folder, company data and items are all checked before
// OutputStage::Prepare is called, so a refused input ends the run with the output folder not yet
// prepared. From there on, an error returns before Commit.
int RunGenerate(const GenerateOptions& options) {
    for (const std::string* input : {&options.items_file, &options.company_file}) {
        if (input->empty()) continue;
        if (const auto clash = OutputNameClash(*input, options.output_folder))
            return ReportInputError(*clash);
    }
    if (const auto problem = ReferenceFolderProblem(options.input_folder)) return ReportInputError(*problem);

    auto company = LoadCompany(options);
    if (const auto* failure = std::get_if<Failure>(&company)) return ReportInputError(failure->message);
    FciRecords opening;
    ComposeOpening(std::get<Company>(company), options.encoding, opening);
    if (!opening.problems.empty()) return ReportInputErrors(opening.problems);

    auto opened = TextStream::Open(options.items_file, options.input_encoding);
    if (const auto* failure = std::get_if<Failure>(&opened)) return ReportInputErrors({failure->message});
    TextStream& stream = *std::get<std::unique_ptr<TextStream>>(opened);
    if (!stream.warning().empty()) std::fprintf(stderr, "corvella: warning: %s\n", stream.warning().c_str());

    const NcmCodes ncm_codes = ReadNcmCodes(options.input_folder);
    WarningLog warnings;
    // Cut warnings from the opening records enter the log first, so strict mode counts them
    // together with those of the items.
    for (const std::string& warning : opening.cut_warnings) warnings.Add(warning);
    RecordSpool spool;
    const ItemsCheck check = CheckItemsFile(options, stream, ncm_codes, warnings, spool);
    if (!check.problems.empty()) return ReportInputErrors(check.problems);
    if (options.strict && warnings.count() > 0) {
        // The log holds only the first 20 in memory; with 25 warnings the errors are those 20 and
        // a line "... and 5 more warnings".
        std::vector<std::string> errors = warnings.first();
        if (warnings.count() > errors.size()) {
            errors.push_back("... and " + std::to_string(warnings.count() - errors.size()) +
                             " more warnings");
        }
        return ReportInputErrors(errors);
    }
    warnings.Show(fs::path(options.output_folder) / kWarningsFileName);

    auto stage = OutputStage::Prepare(options.output_folder);
    if (const auto* failure = std::get_if<Failure>(&stage)) return ReportInputErrors({failure->message});
    OutputStage& output = *std::get<std::unique_ptr<OutputStage>>(stage);

    // The second pass: the same rows, read with the file's decimal mark,
    // each item written as soon as it is composed.
    const std::string items_name = fs::path(options.items_file).filename().string();
    // Declared outside the block below so that it outlives the session opened with it.
    MessageRoute route(options.encoding, /*echo=*/true);
    RunReport report;
    std::size_t items_written = 0;
    {
        auto session = LibrarySession::Open(output.Folder(), options.input_folder, route);
        if (const auto* failure = std::get_if<Failure>(&session)) return ReportInputError(failure->message);
        RecordWriter writer(options.encoding);
        for (const PendingRecord& record : opening.records) writer.Write(record);
        if (check.spooled && spool.Rewind()) {
            // The items as the check pass composed them, every one of them:
            // a spool that gives fewer ends the run before anything is moved
            // into place.
            PendingRecord record;
            ProgressBar progress(stderr, check.items, options.progress, "writing");
            std::size_t done = 0;
            // done goes up once per record read, whether or not the library accepts it, so the
            // comparison after the loop tests the spool and not the library's verdict.
            for (; done < check.items && spool.Get(FindRecordType("5020"), record); progress.Update(++done)) {
                items_written += writer.Write(record);
            }
            if (done != check.items) {
                return ReportInputError("the temporary copy of the checked items could not be read back (" +
                                        std::to_string(done) + " of " + std::to_string(check.items) + ")");
            }
        } else {
            if (!stream.Rewind()) return ReportInputError(options.items_file + ": cannot be read again");
            // Uses the mark the check pass settled on, so a value that was ambiguous by itself can
            // now be read; without one the option applies again.
            ItemReader reader(check.mark.value_or(options.decimal_mark), ncm_codes);
            ItemsResult result;
            ProgressBar progress(stderr, static_cast<std::size_t>(stream.size()), options.progress,
                                 "writing");
            const auto failure =
                ForEachRow(stream, reader, options.items_file, result, progress, [&](const Item& item) {
                    FciRecords composed;
                    ComposeItem(item, options.encoding, items_name, composed);
                    for (const PendingRecord& record : composed.records)
                        items_written += writer.Write(record);
                    // The check pass has dealt with the notes and warnings already; they are
                    // dropped here so that they are not shown twice and do not pile up.
                    result.notes.clear();
                    result.warnings.clear();
                });
            if (failure) return ReportInputError(*failure + " (the file changed while it was read)");
        }
        FciRecords closing;
        ComposeClosing(closing);
        for (const PendingRecord& record : closing.records) writer.Write(record);
        // Copied out before the block ends, because writer goes with it, and after the closing
        // records so that they are counted.
        report = writer.report();
    }  // the session ends here and log.txt is written
    // Written to the staged folder before Commit, so the warnings file is put in place together
    // with the rest of the output.
    warnings.WriteTo(output.Folder() / kWarningsFileName);
    const auto committed = output.Commit();
    if (const auto* failure = std::get_if<Failure>(&committed)) return ReportInputError(failure->message);

    // rejected has an entry only for record types that had a rejection, hence the test before
    // at(), which throws on a missing key.
    const std::size_t items_rejected = report.rejected.contains("5020") ? report.rejected.at("5020") : 0;
    std::printf("FCI file generated from %s: %zu items written, %zu rejected, %zu warnings\n\n",
                items_name.c_str(), items_written, items_rejected, warnings.count());
    PrintSummary(stdout, options.output_folder, report);
    if (warnings.count() > 0) {
        std::printf("  warnings:   %s\n",
                    (fs::path(options.output_folder) / kWarningsFileName).string().c_str());
    }
    // Warnings alone do not change the exit status; only a rejected record does.
    return report.rejected.empty() ? kExitAccepted : kExitRejected;
}

}  // namespace corvella::cli
