/*
 * Turns the company data and the items file into an FCI file in the output folder, or refuses and
 * reports what is wrong before anything is moved there. RunGenerate drives it: the helpers load
 * the company and the NCM codes, CheckItems reads the items, and WriteFciFile writes what the
 * check kept. Problems from these sources are gathered in two lists, the company's own and the
 * rest, and reported in one go. The output stage stands between writing and committing, so a
 * return before Commit leaves the output folder without the new files. The summaries read the
 * Written result and the warning log.
 */
#include "commands/generate/generate_command.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "commands/generate/check_pass.h"
#include "commands/generate/write_pass.h"
#include "cycle/fci_history.h"
#include "cycle/fci_items.h"
#include "fci_cycle.h"
#include "file_names.h"
#include "input/company_file.h"
#include "input/input_file.h"
#include "input/item_reader.h"
#include "input/items_file.h"
#include "input/workbook/workbook_reader.h"
#include "language/translation.h"
#include "output/atomic_file.h"
#include "output/exit_status.h"
#include "output/fci_items_workbook.h"
#include "output/input_errors.h"
#include "output/output_stage.h"
#include "output/run_summary.h"
#include "output/warning_log.h"
#include "platform/cli_platform.h"
#include "records/library_session.h"
#include "records/library_writers.h"
#include "records/record_composer.h"
#include "records/record_spool.h"
#include "records/record_writer.h"
#include "reference_file.h"
#include "terminal/messages.h"
#include "terminal/progress_bar.h"
#include "text/csv_reader.h"
#include "text/input_limits.h"
#include "text/text_helpers.h"
#include "text/text_stream.h"

namespace corvella::cli {

namespace fs = std::filesystem;

namespace {

// The company of the options, with its problems; a failure when the
// company file cannot be read.
OrFailure<CompanyResult> LoadCompany(const GenerateOptions& options) {
    CompanyResult result;
    if (!options.company_file.empty()) {
        auto text = ReadTextFile(options.company_file, options.input_encoding, limits::kCompanyFileBytes);
        if (auto* failure = std::get_if<Failure>(&text)) return *failure;
        const TextFile& file = std::get<TextFile>(text);
        if (!file.warning.empty()) ShowWarning(file.warning);
        ReadCompanyText(file.text, result);
        // Only findings from the company file get its name. This runs before the checks further
        // down, which also judge values from the options and would otherwise be blamed on the
        // file.
        for (Finding& problem : result.problems) {
            problem.file = options.company_file;
            problem.shown = options.company_file + ": " + problem.Shown();
        }
    }
    // Values given as options come after the file's and replace them field by field. They are
    // looked up by a key's first name only, so the map must be filled under that name.
    for (const CompanyKey& key : CompanyKeys()) {
        const auto given = options.company_values.find(std::string(key.names.front()));
        if (given != options.company_values.end())
            result.company.*(key.field) = platform::ArgumentText(given->second);
    }
    // The codes are normalised before the checks, so that those judge the same form that is later
    // composed into the record.
    NormaliseCompanyCodes(result.company);
    RequireCompanyFields(result);
    CheckCompanyValues(result);
    std::vector<std::string> notes;
    NoteControlCharacters(result.company, notes);
    // A municipality table that cannot be read is no error here: this one check is skipped and the
    // company is judged by the others.
    if (const auto table = ReadFileBytes(ReferenceTablePath(options.input_folder, files::kMunicipio.name),
                                         limits::kRecordFileBytes);
        std::holds_alternative<std::string>(table)) {
        CheckMunicipality(result, ReadMunicipalities(std::get<std::string>(table)), notes);
    }
    for (const std::string& note : notes) ShowNote(Finding("company", note));
    return result;
}

// The NCM codes of ncm.res, sorted, for hints; empty when it cannot be read.
NcmCodes ReadNcmCodes(const fs::path& reference_folder) {
    NcmCodes codes;
    auto bytes =
        ReadFileBytes(ReferenceTablePath(reference_folder, files::kNcm.name), limits::kRecordFileBytes);
    if (const auto* text = std::get_if<std::string>(&bytes)) {
        // A line counts only when it has at least eight bytes once its carriage return is gone,
        // and its first eight are the code. Shorter lines are skipped without a message.
        ForEachReferenceLine(*text, [&codes](std::string_view line) {
            line = WithoutTrailingCarriageReturn(line);
            if (line.size() >= 8) codes.emplace_back(line.substr(0, 8));
        });
    }
    // ncm.res comes in order: sorted only when it is not.
    if (!std::is_sorted(codes.begin(), codes.end())) std::sort(codes.begin(), codes.end());
    return codes;
}

// Why the run cannot start with these files and folders; nothing when it can.
std::optional<std::string> FilesProblem(const GenerateOptions& options) {
    // An empty path means the file was not given and cannot clash. The first clash found is the
    // answer, with the items file tried before the company file.
    for (const std::string* input : {&options.items_file, &options.company_file}) {
        if (input->empty()) continue;
        if (auto clash = OutputNameClash(*input, options.output_folder)) return clash;
    }
    return ReferenceFolderProblem(options.input_folder);
}

// Under --strict, the warnings refuse the file: the errors to show.
std::vector<Finding> WarningsAsErrors(const WarningLog& warnings) {
    // The log hands back only its first warnings but counts them all. With 50 handed back and 53
    // counted, the list ends in a line for 3 more.
    std::vector<Finding> errors = warnings.first();
    if (warnings.count() > errors.size()) {
        errors.emplace_back("more",
                            Fill(Tr("... and {1} more warnings"), {Count(warnings.count() - errors.size())}));
    }
    return errors;
}

// The items left out because their band has a number: the first of them,
// each with the number to go on using (all are in fci-itens.csv).
void PrintKeptItems(const Written& written) {
    if (written.kept == 0) return;
    std::printf("%s\n", Tr("Left out, their band has an FCI number already (keep using it):"));
    // BandOfText's result is dereferenced untested, so an item may enter first_kept only if its
    // coefficient text names a band.
    for (const FciItem& item : written.first_kept) {
        std::printf("  %s\n",
                    Fill(Tr("{1} (band {2}): {3}"),
                         {item.code(), std::string(cycle::BandLabel(*cycle::BandOfText(item.coefficient()))),
                          item.fci_number})
                        .c_str());
    }
    if (written.kept > written.first_kept.size()) {
        std::printf("  %s\n",
                    Fill(Tr("... and {1} more"), {Count(written.kept - written.first_kept.size())}).c_str());
    }
    std::printf("\n");
}

// The paths shown are those of the output folder, not the staging one, so this belongs after
// Commit, when the files are there.
void PrintGenerateSummary(const GenerateOptions& options, const Written& written,
                          const WarningLog& warnings) {
    const RunReport& report = written.report;
    // Only the count under "5020" is shown as rejected items, and a report without that key gives
    // 0. The exit status looks at every key, so a run can show 0 rejected here and still end as
    // rejected.
    const std::size_t items_rejected = report.rejected.contains("5020") ? report.rejected.at("5020") : 0;
    std::printf("%s\n\n",
                Fill(Tr("FCI file generated from {1}: {2} items written, {3} rejected, {4} warnings"),
                     {fs::path(options.items_file).filename().string(), Count(written.items),
                      Count(items_rejected), Count(warnings.count())})
                    .c_str());
    PrintKeptItems(written);
    PrintSummary(stdout, options.output_folder, report);
    std::printf("  %s\n",
                Fill(Tr("items file: {1}"), {(fs::path(options.output_folder) / kFciItemsFileName).string()})
                    .c_str());
    if (options.items_workbook) {
        std::printf("  %s\n", Fill(Tr("items workbook: {1}"),
                                   {(fs::path(options.output_folder) / kFciItemsWorkbookFileName).string()})
                                  .c_str());
    }
    if (warnings.count() > 0) {
        std::printf("  %s\n", Fill(Tr("warnings:   {1}"),
                                   {(fs::path(options.output_folder) / kWarningsFileName).string()})
                                  .c_str());
    }
}

}  // namespace

namespace {

// The lines of a multi-line failure, each reported as one error.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    ForEachLine(text, [&](std::string_view line, bool) { lines.emplace_back(line); });
    return lines;
}

}  // namespace

// The pipeline: company and items checked whole, then the file written in a
// staging folder and moved into place.
int RunGenerate(const GenerateOptions& given) {
    // A copy, because the reference folder and, for a workbook, the decimal mark, encoding and
    // sheet are replaced below, and each later step must see the new values.
    GenerateOptions options = given;
    const auto reference = ChooseReferenceFolder(options.input_folder);
    if (const auto* failure = std::get_if<Failure>(&reference)) return ReportInputError(failure->message);
    options.input_folder = std::get<ReferenceFolder>(reference).path;
    if (const auto problem = FilesProblem(options)) return ReportInputError(*problem);
    // Everything is checked before anything is refused: the company, then
    // the items, their problems told together.
    std::vector<Finding> company_problems, problems;
    // A company file that cannot be read is noted but does not end the run, so that the items'
    // problems are still found and told with it.
    auto company = LoadCompany(options);
    if (const auto* failure = std::get_if<Failure>(&company)) {
        problems.push_back(failure->message);
    } else {
        company_problems = std::get<CompanyResult>(company).problems;
    }
    FciRecords opening;
    // The opening is composed only from company data without problems. Otherwise it stays empty,
    // which does no harm, since the run is refused before the write.
    if (problems.empty() && company_problems.empty()) {
        ComposeOpening(std::get<CompanyResult>(company).company, options.encoding, opening);
        problems = opening.problems;
    }
    // Adds to the problems found so far, so those from the company file or the opening come ahead
    // of the items'. It returns the exit status, for the caller to return at once.
    const auto refused = [&](std::vector<Finding> more) {
        problems.insert(problems.end(), std::make_move_iterator(more.begin()),
                        std::make_move_iterator(more.end()));
        return ReportInputErrorsTogether(Tr("company data:\n  {1}"), company_problems, problems);
    };
    auto items = OpenItemsFile(options.items_file, options.sheet, options.input_encoding);
    if (const auto* failure = std::get_if<Failure>(&items)) {
        const auto lines = Lines(failure->message);
        return refused({lines.begin(), lines.end()});
    }
    OpenedItems& opened = std::get<OpenedItems>(items);
    for (const std::string& note : opened.notes) ShowNote(note);
    if (!opened.problems.empty()) return refused({opened.problems.begin(), opened.problems.end()});
    if (opened.workbook_sheet) {
        // The sheet's CSV: UTF-8 with a decimal comma; messages name cells.
        options.decimal_mark = DecimalMark::Comma;
        // Set only now because LoadCompany reads the company file with the encoding given in the
        // options. It must also precede CheckItems, whose row reader and messages depend on the
        // sheet being set.
        options.input_encoding = Encoding::Utf8;
        options.workbook_sheet = opened.workbook_sheet;
    }
    // The stream belongs to opened, which must live until WriteFciFile returns: without a complete
    // spool, the items are read from it a second time.
    TextStream& stream = *opened.stream;
    if (!stream.warning().empty()) ShowWarning(stream.warning());
    if (!stream.note().empty()) ShowNote(stream.note());

    WarningLog warnings;
    for (const Finding& warning : opening.cut_warnings) warnings.Add(warning);
    const NcmCodes ncm_codes = ReadNcmCodes(options.input_folder);
    ItemsCheck check = CheckItems(options, stream, ncm_codes, warnings);
    if (check.foreign_header && !opened.other_sheets.empty()) {
        // Another sheet of the workbook (instructions, a cover) was read: its others are named.
        check.problems.push_back(
            Fill(Tr("sheet {1} does not hold the items' columns; the workbook also has: {2} "
                    "(choose one with --sheet)"),
                 {QuotedSheetNames({*opened.workbook_sheet}), QuotedSheetNames(opened.other_sheets)}));
    }
    // All three lists are tested, as each may be the only one filled. Past this point the company
    // was read, the opening is composed and every item passed the check.
    if (!check.problems.empty() || !company_problems.empty() || !problems.empty())
        return refused(std::move(check.problems));
    // Strict refusal comes before Show, so the same warnings are not told twice, once as warnings
    // and once as errors.
    if (options.strict && warnings.count() > 0) return ReportInputErrors(WarningsAsErrors(warnings));
    // Names the place where the warnings will end up. The file itself is written to the staging
    // folder later and arrives with Commit.
    warnings.Show(fs::path(options.output_folder) / kWarningsFileName);

    KnownNumbers known;
    if (!options.history_file.empty()) {
        auto history = ReadHistory(options.history_file);
        if (const auto* failure = std::get_if<Failure>(&history)) return ReportInputError(failure->message);
        known = LatestNumbers(std::get<std::vector<HistoryEntry>>(history));
    }

    // From here on each early return drops the stage without a commit, so a failed write leaves no
    // half-made set of files in place.
    auto stage = OutputStage::Prepare(options.output_folder);
    if (const auto* failure = std::get_if<Failure>(&stage))
        return ReportInputErrors(std::vector<Finding>{failure->message});
    OutputStage& output = *std::get<std::unique_ptr<OutputStage>>(stage);
    auto written = WriteFciFile(options, output.Folder(), opening, check, stream, ncm_codes, known);
    if (const auto* failure = std::get_if<Failure>(&written)) return ReportInputError(failure->message);
    const Written& done = std::get<Written>(written);
    // With 5 items that all keep their numbers, items is 0 and kept is 5, and the run ends here as
    // accepted. A single rejection makes it go on to the commit, so that the rejection is
    // reported.
    if (!known.empty() && done.items == 0 && done.report.rejected.empty()) {
        // Every item keeps its number: no FCI is due, and the output folder
        // is left as it was (the staging folder goes with `output`).
        PrintKeptItems(done);
        std::printf("%s\n",
                    Fill(Tr("No item needs a new FCI: all {1} have an FCI number for their band in {2}; "
                            "nothing was written"),
                         {Count(done.kept), options.history_file})
                        .c_str());
        return kExitAccepted;
    }

    // This must come before Commit, which moves the staged files. Failing to keep every warning is
    // itself only a warning, and the FCI file is still delivered.
    if (!warnings.WriteTo(output.Folder() / kWarningsFileName)) {
        ShowWarning(Fill(Tr("only the warnings shown could be kept in {1}"), {kWarningsFileName}));
    }
    const auto committed = output.Commit();
    if (const auto* failure = std::get_if<Failure>(&committed)) return ReportInputError(failure->message);

    PrintGenerateSummary(options, std::get<Written>(written), warnings);
    if (std::get<ReferenceFolder>(reference).installed) PrintInstalledReference(options.input_folder);
    // Rejections do not hold back the files: they are already in place by now, and only the exit
    // status tells a calling script that something was rejected.
    return std::get<Written>(written).report.rejected.empty() ? kExitAccepted : kExitRejected;
}

}  // namespace corvella::cli
