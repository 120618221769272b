/*
 * Turns the bar-separated record lines of an existing file into pending records and runs them
 * through a library session into a staged output folder. PlanReplay works on text alone and sorts
 * lines into records, unknown codes and problems; RunReplay acts on that plan. One problem stops
 * the run before the stage is prepared, while an unknown code brings a warning and a rejected exit
 * status. The session lives in an inner block, so it has ended by the time the stage is committed.
 */
#include "replay_command.h"

#include <cstdio>
#include <filesystem>

#include "exit_status.h"
#include "field_preparation.h"
#include "input_errors.h"
#include "input_file.h"
#include "library_session.h"
#include "output_stage.h"
#include "record_table.h"
#include "run_summary.h"

namespace corvella::cli {

namespace fs = std::filesystem;

namespace {

// "|0000|a|b|c|" -> {"0000", "a", "b", "c"}; nothing when the line is not
// framed by separators.
std::optional<std::vector<std::string>> SplitRecordLine(std::string_view line) {
    // A lone "|" is both first and last character, so the size test has to refuse it: size() - 2
    // would wrap around below. "||" passes and gives one empty part, so a result holds at least
    // one part and the caller may use front().
    if (line.size() < 2 || line.front() != '|' || line.back() != '|') return std::nullopt;
    line = line.substr(1, line.size() - 2);
    std::vector<std::string> parts;
    for (;;) {
        const auto bar = line.find('|');
        parts.emplace_back(line.substr(0, bar));
        if (bar == std::string_view::npos) break;
        line.remove_prefix(bar + 1);
    }
    return parts;
}

}  // namespace

ReplayPlan PlanReplay(std::string_view bytes, Encoding encoding, const std::string& file_name) {
    ReplayPlan plan;
    std::size_t line_number = 0;
    bool previous_was_9900 = false;
    while (!bytes.empty()) {
        const auto end = bytes.find('\n');
        std::string_view line = bytes.substr(0, end);
        bytes = end == std::string_view::npos ? std::string_view() : bytes.substr(end + 1);
        ++line_number;
        if (line.ends_with('\r')) line.remove_suffix(1);
        // Blank lines count towards line_number and leave previous_was_9900 alone, so a blank line
        // does not split a run.
        if (line.empty()) continue;
        const std::string where = file_name + ": line " + std::to_string(line_number);
        const auto parts = SplitRecordLine(line);
        if (!parts) {
            plan.problems.push_back(where + ": not a record line (\"|CODE|field|...|\")");
            continue;
        }
        const std::string& code = parts->front();
        const RecordType* type = FindRecordType(code);
        if (type == nullptr) {
            plan.unknown.push_back(where + ": unknown record code \"" + code +
                                   "\", not passed to the library");
            // An unknown record ends a run: a 9900 line after it is a new call.
            previous_was_9900 = false;
            continue;
        }
        const bool is_9900 = code == "9900";
        const bool continues_9900_run = is_9900 && previous_was_9900;
        previous_was_9900 = is_9900;
        // Of three 9900 lines in a row only the first becomes a record; the other two stop here,
        // before their fields are counted.
        if (continues_9900_run) continue;

        const std::size_t given = parts->size() - 1;
        if (!type->computed && given != type->fields.size()) {
            plan.problems.push_back(where + ": record " + code + " has " +
                                    std::to_string(type->fields.size()) + " fields, this line " +
                                    std::to_string(given));
            continue;
        }
        PendingRecord record;
        record.type = type;
        record.label = where + ", record " + code;
        for (std::size_t i = 0; i < type->fields.size(); ++i) {
            // Part 0 is the code, so field i comes from part i + 1.
            record.fields.push_back(FitField((*parts)[i + 1], type->fields[i], encoding).bytes);
        }
        plan.records.push_back(std::move(record));
    }
    return plan;
}

int RunReplay(const ReplayOptions& options) {
    if (const auto clash = OutputNameClash(options.file, options.output_folder))
        return ReportInputError(*clash);
    if (const auto problem = ReferenceFolderProblem(options.input_folder)) return ReportInputError(*problem);
    auto bytes = ReadFileBytes(options.file);
    if (const auto* failure = std::get_if<Failure>(&bytes)) return ReportInputError(failure->message);
    const std::string file_name = fs::path(options.file).filename().string();
    const ReplayPlan plan = PlanReplay(std::get<std::string>(bytes), options.encoding, file_name);
    // The plan gathers the problems of the whole file, so one run reports them together.
    if (!plan.problems.empty()) return ReportInputErrors(plan.problems);
    for (const std::string& unknown : plan.unknown)
        std::fprintf(stderr, "corvella: warning: %s\n", unknown.c_str());

    auto stage = OutputStage::Prepare(options.output_folder);
    if (const auto* failure = std::get_if<Failure>(&stage)) return ReportInputErrors({failure->message});
    OutputStage& output = *std::get<std::unique_ptr<OutputStage>>(stage);

    // Declared outside the block so that it outlives the session it is handed to.
    MessageRoute route(options.encoding, /*echo=*/true);
    RunReport report;
    {
        auto session = LibrarySession::Open(output.Folder(), options.input_folder, route);
        if (const auto* failure = std::get_if<Failure>(&session)) return ReportInputError(failure->message);
        ProgressBar progress(stdout, plan.records.size(), options.progress);
        report = RunRecords(plan.records, options.encoding, progress);
    }
    // Reached even when report holds rejections: those change the summary and the exit status, not
    // the commit.
    const auto committed = output.Commit();
    if (const auto* failure = std::get_if<Failure>(&committed)) return ReportInputError(failure->message);

    std::printf("Replayed %s: %zu writer calls\n\n", file_name.c_str(), plan.records.size());
    PrintSummary(stdout, options.output_folder, report);
    if (!plan.unknown.empty())
        std::printf("\n%zu lines with unknown record codes were left out\n", plan.unknown.size());
    return report.rejections.empty() && plan.unknown.empty() ? kExitAccepted : kExitRejected;
}

}  // namespace corvella::cli
