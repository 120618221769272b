/*
 * Runs one generation from its options to an exit status. RunGenerate checks the paths, loads the
 * company and items, composes the records and settles the warnings before it prepares an output
 * stage, so bad input returns with no stage begun. The records then run in a library session on
 * the stage's folder, and that session must end before the warnings file is added and the stage
 * committed. Problems gathered in a list are reported together, while a Failure ends the run at
 * once.
 */
#include "generate_command.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <utility>

#include "company_file.h"
#include "csv_reader.h"
#include "exit_status.h"
#include "fci_records.h"
#include "input_errors.h"
#include "input_file.h"
#include "item_checks.h"
#include "items_table.h"
#include "library_session.h"
#include "output_stage.h"
#include "record_runner.h"
#include "run_summary.h"

namespace corvella::cli {

namespace fs = std::filesystem;

namespace {

// Builds the company in layers: the file first, if one is named, then the values given as options
// on top. Codes are normalised and required fields checked only after that merge, so an option can
// supply a field the file lacks. The problems found are joined into one failure.
OrFailure<Company> LoadCompany(const GenerateOptions& options) {
    CompanyResult result;
    if (!options.company_file.empty()) {
        auto text = ReadTextFile(options.company_file, options.input_encoding);
        if (auto* failure = std::get_if<Failure>(&text)) return *failure;
        const TextFile& file = std::get<TextFile>(text);
        if (!file.warning.empty()) std::fprintf(stderr, "corvella: warning: %s\n", file.warning.c_str());
        ReadCompanyText(file.text, result);
        // Done before the later checks add to the list: a problem they find may come from an
        // option, so it gets no file name.
        for (std::string& problem : result.problems) problem = options.company_file + ": " + problem;
    }
    for (const CompanyKey& key : CompanyKeys()) {
        // An option is looked up under the key's first name only, and one that is present replaces
        // the file's value even when it is empty.
        const auto given = options.company_values.find(std::string(key.names.front()));
        if (given != options.company_values.end()) result.company.*(key.field) = given->second;
    }
    NormaliseCompanyCodes(result.company);
    RequireCompanyFields(result);
    CheckCompanyValues(result);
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
            const std::string_view line = rest.substr(0, end);
            rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
            // exchange returns the old flag and clears it, so just the first line is skipped.
            if (std::exchange(header, false)) continue;
            // The code is the first 8 bytes of the line; a shorter line, such as an empty one, is
            // passed over.
            if (line.size() >= 8) codes.emplace_back(line.substr(0, 8));
        }
    }
    std::sort(codes.begin(), codes.end());
    return codes;
}

// Fails in two ways: a file that cannot be read or parsed gives a Failure, while bad cells are
// added to problems and the items still come back. The caller must look at problems before it uses
// the items.
OrFailure<std::vector<Item>> LoadItems(const GenerateOptions& options, std::vector<std::string>& problems,
                                       std::vector<std::string>& cell_warnings) {
    auto text = ReadTextFile(options.items_file, options.input_encoding);
    if (auto* failure = std::get_if<Failure>(&text)) return *failure;
    const TextFile& file = std::get<TextFile>(text);
    if (!file.warning.empty()) std::fprintf(stderr, "corvella: warning: %s\n", file.warning.c_str());
    auto table = ReadCsv(file.text);
    if (const auto* error = std::get_if<CsvError>(&table)) {
        return Failure{options.items_file + ": line " + std::to_string(error->line) + ", column " +
                       std::to_string(error->column) + ": " + error->message};
    }
    ItemsResult items =
        ReadItems(std::get<CsvTable>(table), options.decimal_mark, ReadNcmCodes(options.input_folder));
    for (const std::string& note : items.notes) std::fprintf(stderr, "corvella: note: %s\n", note.c_str());
    for (const InputProblem& problem : items.problems) problems.push_back(Where(options.items_file, problem));
    for (const InputProblem& warning : items.warnings)
        cell_warnings.push_back(Where(options.items_file, warning));
    return std::move(items.items);
}

// Warnings that --strict turns into errors.
std::vector<std::string> ItemWarnings(const GenerateOptions& options, const std::vector<Item>& items,
                                      const std::vector<std::string>& cell_warnings,
                                      const std::vector<std::string>& cut_warnings) {
    // Cell warnings come first, then those of the item checks, then the cuts; the terminal shows
    // only the start of this list, so in a long one the later kinds may appear only in the file.
    std::vector<std::string> warnings = cell_warnings;
    for (const ItemWarning& warning : CheckItems(items)) {
        warnings.push_back(options.items_file + ": line " + std::to_string(warning.line) + ": " +
                           warning.message);
    }
    warnings.insert(warnings.end(), cut_warnings.begin(), cut_warnings.end());
    return warnings;
}

// Past this many, warnings are counted on the terminal; the file has all.
constexpr std::size_t kWarningsShown = 20;

void ShowWarnings(const std::vector<std::string>& warnings, const fs::path& file) {
    for (std::size_t i = 0; i < warnings.size() && i < kWarningsShown; ++i) {
        std::fprintf(stderr, "corvella: warning: %s\n", warnings[i].c_str());
    }
    // With 25 warnings, 20 are printed and this line counts the other 5.
    if (warnings.size() > kWarningsShown) {
        std::fprintf(stderr, "corvella: ... and %zu more warnings, all of them in %s\n",
                     warnings.size() - kWarningsShown, file.string().c_str());
    }
}

void WriteWarningsFile(const std::vector<std::string>& warnings, const fs::path& file) {
    // Without warnings no file is made, in step with RunGenerate, which names the file at the end
    // only when there are some.
    if (warnings.empty()) return;
    std::ofstream out(file, std::ios::binary);
    for (const std::string& warning : warnings) out << warning << "\n";
}

}  // namespace

int RunGenerate(const GenerateOptions& options) {
    // Both inputs are checked against the output names before either is read. The company file may
    // be absent, since options can give its values.
    for (const std::string* input : {&options.items_file, &options.company_file}) {
        if (input->empty()) continue;
        if (const auto clash = OutputNameClash(*input, options.output_folder))
            return ReportInputError(*clash);
    }
    if (const auto problem = ReferenceFolderProblem(options.input_folder)) return ReportInputError(*problem);

    auto company = LoadCompany(options);
    if (const auto* failure = std::get_if<Failure>(&company)) return ReportInputError(failure->message);

    std::vector<std::string> problems, cell_warnings;
    auto items = LoadItems(options, problems, cell_warnings);
    if (const auto* failure = std::get_if<Failure>(&items)) return ReportInputErrors({failure->message});
    if (!problems.empty()) return ReportInputErrors(problems);

    const std::string items_name = fs::path(options.items_file).filename().string();
    FciRecords fci = ComposeFciRecords(std::get<Company>(company), std::get<std::vector<Item>>(items),
                                       options.encoding, items_name);
    if (!fci.problems.empty()) return ReportInputErrors(fci.problems);

    const std::vector<std::string> warnings =
        ItemWarnings(options, std::get<std::vector<Item>>(items), cell_warnings, fci.cut_warnings);
    // Strict runs stop here, before a stage is prepared; other runs show the warnings and go on.
    if (options.strict && !warnings.empty()) return ReportInputErrors(warnings);
    ShowWarnings(warnings, fs::path(options.output_folder) / kWarningsFileName);

    auto stage = OutputStage::Prepare(options.output_folder);
    if (const auto* failure = std::get_if<Failure>(&stage)) return ReportInputErrors({failure->message});
    OutputStage& output = *std::get<std::unique_ptr<OutputStage>>(stage);

    // Declared outside the block below, so it outlives the session opened with it.
    MessageRoute route(options.encoding, /*echo=*/true);
    RunReport report;
    {
        auto session = LibrarySession::Open(output.Folder(), options.input_folder, route);
        if (const auto* failure = std::get_if<Failure>(&session)) return ReportInputError(failure->message);
        ProgressBar progress(stdout, fci.records.size(), options.progress);
        report = RunRecords(fci.records, options.encoding, progress);
    }  // the session ends here and log.txt is written
    WriteWarningsFile(warnings, output.Folder() / kWarningsFileName);
    // Comes after the log and the warnings file are in the stage's folder, so that both are there
    // when it is committed.
    const auto committed = output.Commit();
    if (const auto* failure = std::get_if<Failure>(&committed)) return ReportInputError(failure->message);

    const std::size_t item_count = std::get<std::vector<Item>>(items).size();
    std::size_t items_rejected = 0;
    // Records of other types can be rejected too, so only type 5020 counts as an item: with 100
    // items and 3 rejections, one of another type, 98 are written and 2 rejected.
    for (const Rejection& rejection : report.rejections)
        items_rejected += rejection.record->type->code == "5020";
    std::printf("FCI file generated from %s: %zu items written, %zu rejected, %zu warnings\n\n",
                items_name.c_str(), item_count - items_rejected, items_rejected, warnings.size());
    PrintSummary(stdout, options.output_folder, report);
    if (!warnings.empty()) {
        std::printf("  warnings:   %s\n",
                    (fs::path(options.output_folder) / kWarningsFileName).string().c_str());
    }
    // Any rejected record decides the status, even one that is no item, so a run can print 0
    // rejected items and still return kExitRejected. Warnings do not change it.
    return report.rejections.empty() ? kExitAccepted : kExitRejected;
}

}  // namespace corvella::cli
