/*
 * Feeds the records of an existing FCI file back through the library and reports how the file
 * differs from what it should be. PlanReplay turns the bytes into a plan that holds the file's
 * lines and, apart from them, the records to pass on. RunReplay stops there if the plan has
 * problems; otherwise it runs the records in a staged folder, commits it and reads the new file
 * back. VerifyReplay then compares plan and new file for structure, totals, fields and item rules,
 * and the exit status depends on those findings too.
 */
#include "commands/replay_command.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>

#include "fci_cycle.h"
#include "file_names.h"
#include "input/input_file.h"
#include "input/item_rules.h"
#include "input/number_text.h"
#include "language/translation.h"
#include "output/exit_status.h"
#include "output/input_errors.h"
#include "output/output_stage.h"
#include "output/run_summary.h"
#include "records/field_preparation.h"
#include "records/library_session.h"
#include "records/library_writers.h"
#include "terminal/messages.h"
#include "terminal/terminal_text.h"
#include "text/input_limits.h"
#include "text/text_helpers.h"

namespace corvella::cli {

namespace fs = std::filesystem;

namespace {

// "|0000|a|b|c|" -> {"0000", "a", "b", "c"}; nothing when the line is not
// framed by separators.
std::optional<std::vector<std::string>> SplitRecordLine(std::string_view line) {
    if (!cycle::IsRecordLine(line)) return std::nullopt;
    const auto fields = cycle::RecordFields(line);
    return std::vector<std::string>(fields.begin(), fields.end());
}

}  // namespace

// Goes through the bytes once and returns a plan even when lines are bad, so the caller must look
// at problems before it uses records. A line with an unknown code goes into lines and unknown but
// not into records: it counts in the totals without being passed to the library.
ReplayPlan PlanReplay(std::string_view bytes, Encoding encoding, const std::string& file_name) {
    ReplayPlan plan;
    std::size_t line_number = 0;
    bool previous_was_9900 = false;
    // What the file makes the plan hold is bounded: its lines, each line's
    // fields, and the problems kept (the rest are counted).
    const auto problem = [&plan](std::string text) {
        if (plan.problems.size() < limits::kProblemsKept) {
            plan.problems.push_back(std::move(text));
        } else {
            ++plan.problems_not_kept;
        }
    };
    ForEachLine(bytes, [&](std::string_view line, bool ended_by_lf) {
        ++line_number;
        // Reported once, at the first line over the limit; the lines after it are passed over
        // without being stored.
        if (line_number > limits::kRecordFileLines) {
            if (line_number == limits::kRecordFileLines + 1)
                problem(Fill(Tr("{1}: has more than {2} lines, more than an FCI file ever holds"),
                             {file_name, Count(limits::kRecordFileLines)}));
            return;
        }
        // The CR is taken off so that it does not become part of the record. A last line with
        // neither CR nor LF does not set lf_line_ends, since it has no line end to judge.
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        } else if (ended_by_lf) {
            plan.lf_line_ends = true;
        }
        // Blank lines are left out of the plan but have been counted, so later messages still give
        // the line's true place in the file.
        if (line.empty()) return;
        const std::string where = Fill(Tr("{1}: line {2}"), {file_name, std::to_string(line_number)});
        // Tested before the line is split, so an oversized line is refused without first being
        // copied field by field.
        if (line.size() > cycle::kRecordLineBytes ||
            (cycle::IsRecordLine(line) && cycle::RecordFieldCount(line) > cycle::kRecordFieldsMost)) {
            problem(Fill(Tr("{1}: the line is longer than any record can be ({2} KB, {3} fields)"),
                         {where, std::to_string(cycle::kRecordLineBytes >> 10),
                          std::to_string(cycle::kRecordFieldsMost)}));
            return;
        }
        const auto parts = SplitRecordLine(line);
        if (!parts) {
            problem(Fill(Tr("{1}: not a record line (\"|CODE|field|...|\")"), {where}));
            return;
        }
        const std::string& code = parts->front();
        // Stored before the code is looked up: the totals are checked against the lines present in
        // the file, not just those the library knows.
        plan.lines.emplace_back(line_number, std::string(line));
        const LibraryWriter* type = FindLibraryWriter(code);
        if (type == nullptr) {
            if (plan.unknown.size() < limits::kProblemsKept) {
                plan.unknown.push_back(Fill(Tr("{1}: unknown record code \"{2}\", not passed to the library"),
                                            {where, Quoted(code)}));
            } else {
                ++plan.unknown_not_kept;
            }
            previous_was_9900 = false;
            return;
        }
        const bool is_9900 = code == "9900";
        // Consecutive 9900 lines become one record in the plan. Three in a row give three entries
        // in lines and one in records, made from the first of them.
        const bool continues_9900_run = is_9900 && previous_was_9900;
        previous_was_9900 = is_9900;
        if (continues_9900_run) return;

        const std::size_t given = parts->size() - 1;
        if (!type->computed && given != type->fields.size()) {
            problem(Fill(Tr("{1}: record {2} has {3} fields, this line {4}"),
                         {where, code, std::to_string(type->fields.size()), std::to_string(given)}));
            return;
        }
        PendingRecord record;
        record.type = type;
        record.label = Fill(Tr("{1}, record {2}"), {where, code});
        record.line = line_number;
        // The line as it stood, without its CR, kept beside the fitted fields because CheckFields
        // compares it with the line the library writes.
        record.original = std::string(line);
        for (std::size_t i = 0; i < type->fields.size(); ++i) {
            record.fields.push_back(FitField((*parts)[i + 1], type->fields[i], encoding));
        }
        plan.records.push_back(std::move(record));
    });
    return plan;
}

namespace {

// The four characters after the first separator. "|9999|", at 6 bytes, is the shortest line that
// has them; anything shorter gives an empty code.
std::string CodeOf(const std::string& line) { return line.size() >= 6 ? line.substr(1, 4) : std::string(); }

// The position of each record type in the file's order.
std::size_t OrderOf(const std::string& code) {
    const auto types = LibraryWriters();
    for (std::size_t i = 0; i < types.size(); ++i) {
        if (types[i].code == code) return i;
    }
    // One past the last position means that the code is unknown; CheckStructure tests for this
    // value.
    return types.size();
}

bool Mandatory(const std::string& code) {
    const LibraryWriter* type = FindLibraryWriter(code);
    return type != nullptr && type->layout->Mandatory;
}

bool RepeatsFreely(const std::string& code) {
    const LibraryWriter* type = FindLibraryWriter(code);
    // Any other occurrence rule, and an unknown code, counts as not repeating freely.
    return type != nullptr && type->layout->Occurrence == corvella::OccurrenceRule::Any;
}

void CheckStructure(const ReplayPlan& plan, const std::string& file, std::vector<std::string>& out) {
    std::map<std::string, std::size_t> seen;
    std::string previous;
    for (const auto& [number, line] : plan.lines) {
        const std::string code = CodeOf(line);
        if (OrderOf(code) == LibraryWriters().size()) continue;  // unknown, reported already
        const std::string line_number = std::to_string(number);
        // Comparing with exactly 2 gives one message per code, at its second line, however often
        // the record is repeated.
        if (++seen[code] == 2 && !RepeatsFreely(code))
            out.push_back(Fill(Tr("{1}: line {2}: record {3} repeated"), {file, line_number, code}));
        if (!previous.empty() && OrderOf(code) < OrderOf(previous)) {
            out.push_back(Fill(Tr("{1}: line {2}: record {3} after record {4}, out of order"),
                               {file, line_number, code, previous}));
        }
        // Updated even after a line that was out of order, so one misplaced line does not make the
        // following ones look wrong. Lines at positions 1, 3, 2, 3 give one message, for the line
        // at 2.
        previous = code;
    }
    for (const LibraryWriter& type : LibraryWriters()) {
        const std::string code(type.code);
        // Looking up a code that was not met adds it to seen with 0, which is what the test needs.
        if (Mandatory(code) && seen[code] == 0)
            out.push_back(Fill(Tr("{1}: record {2} is missing"), {file, code}));
    }
}

// The totals as the file's own lines give them.
void CheckTotals(const ReplayPlan& plan, const std::string& file, std::vector<std::string>& out) {
    // The lines are tallied in full first, because a totals line may speak of lines that come
    // after it. The block is the character after the first separator, so "|5020|..." counts for
    // block 5.
    std::map<std::string, std::size_t> per_code;
    std::map<char, std::size_t> per_block;
    for (const auto& [number, line] : plan.lines) {
        ++per_code[CodeOf(line)];
        ++per_block[line[1]];
    }
    for (const auto& [number, line] : plan.lines) {
        const std::string code = CodeOf(line);
        // The plan's lines are record lines: code first.
        const std::vector<std::string_view> fields = cycle::RecordFields(line);
        std::string given, counted;
        std::size_t expected = 0;
        const char* pattern = nullptr;
        // The field counts include the code: "|9900|5020|12|" splits into 3 and claims 12 lines of
        // 5020. A totals line with another number of fields is passed over here.
        if (code == "9900" && fields.size() == 3) {
            given = fields[2];
            // A code that no line carries is counted as 0, so a 9900 line naming an absent record
            // is a difference unless it gives 0.
            expected = per_code[std::string(fields[1])];
            counted = fields[1];
            pattern = Tr("{1}: line {2}: {3} gives {4}, but the {5} lines are {6}");
            counted = Quoted(counted);
        } else if ((code == "0990" || code == "5990" || code == "9990") && fields.size() == 2) {
            given = fields[1];
            expected = per_block[code[0]];
            counted = code.substr(0, 1);
            pattern = Tr("{1}: line {2}: {3} gives {4}, but block {5}'s lines are {6}");
        } else if (code == "9999" && fields.size() == 2) {
            given = fields[1];
            // Counts the lines in the plan, the 9999 line itself included and blank lines not.
            expected = plan.lines.size();
            pattern = Tr("{1}: line {2}: {3} gives {4}, but the file's lines are {6}");
        } else {
            continue;
        }
        // Compared as text, so "03" is a difference where 3 is expected.
        if (given != std::to_string(expected)) {
            out.push_back(Fill(pattern, {file, std::to_string(number), Quoted(line), Quoted(given), counted,
                                         std::to_string(expected)}));
        }
    }
}

// Every record the host gives fields for, as the library wrote it, against
// the file's line: a cut or changed field shows as a difference.
void CheckFields(const ReplayPlan& plan, std::string_view written, const std::string& file,
                 std::vector<std::string>& out) {
    std::vector<std::string> written_lines;
    ForEachLine(written, [&](std::string_view line, bool) {
        if (line.ends_with('\r')) line.remove_suffix(1);  // the library ends its lines with CR LF
        const std::string record(line);
        if (const LibraryWriter* type = FindLibraryWriter(CodeOf(record)); type != nullptr && !type->computed)
            written_lines.push_back(record);
    });
    std::size_t next = 0;
    for (const PendingRecord& record : plan.records) {
        // Computed records are left out here as they were from written_lines, because the library
        // makes their content itself.
        if (record.type->computed) continue;
        const std::string code(record.type->code);
        // A rejected record has no line; it is reported with its reasons.
        if (next < written_lines.size() && CodeOf(written_lines[next]) == code) {
            if (written_lines[next] != record.original) {
                out.push_back(
                    Fill(Tr("{1}: line {2}: the library writes {3} for {4} (a field cut or changed)"),
                         {file, std::to_string(record.line), written_lines[next], record.original}));
            }
            ++next;
        }
    }
}

// The item rules generate applies, on every item of the file.
void CheckItems(const ReplayPlan& plan, const std::string& file, std::vector<std::string>& out) {
    for (const PendingRecord& record : plan.records) {
        if (record.type->code != "5020") continue;
        // The rules run on the fields as FitField prepared them, with the record's line number so
        // that a warning can point into the file.
        for (const ItemWarning& warning : CheckItem(ItemFromRecordFields(record.line, record.fields))) {
            out.push_back(
                Fill(Tr("{1}: line {2}: {3}"), {file, std::to_string(warning.line), warning.message}));
        }
    }
}

}  // namespace

// Collects all differences and does not stop at the first; an empty result means that none of
// these checks found any. Whether the bytes are the same is not tested here but in RunReplay.
std::vector<std::string> VerifyReplay(const ReplayPlan& plan, std::string_view written,
                                      const std::string& file) {
    std::vector<std::string> differences;
    if (plan.lf_line_ends)
        differences.push_back(Fill(Tr("{1}: its lines end with LF; an FCI file's end with CR LF"), {file}));
    CheckStructure(plan, file, differences);
    CheckTotals(plan, file, differences);
    CheckFields(plan, written, file, differences);
    CheckItems(plan, file, differences);
    return differences;
}

int RunReplay(const ReplayOptions& given) {
    // A copy, because the reference folder chosen below replaces input_folder for the rest of the
    // run.
    ReplayOptions options = given;
    if (const auto clash = OutputNameClash(options.file, options.output_folder))
        return ReportInputError(*clash);
    const auto reference = ChooseReferenceFolder(options.input_folder);
    if (const auto* failure = std::get_if<Failure>(&reference)) return ReportInputError(failure->message);
    options.input_folder = std::get<ReferenceFolder>(reference).path;
    if (const auto problem = ReferenceFolderProblem(options.input_folder)) return ReportInputError(*problem);
    auto bytes = ReadFileBytes(options.file, limits::kRecordFileBytes);
    if (const auto* failure = std::get_if<Failure>(&bytes)) return ReportInputError(failure->message);
    const std::string file_name = fs::path(options.file).filename().string();
    const ReplayPlan plan = PlanReplay(std::get<std::string>(bytes), options.encoding, file_name);
    // One problem is enough to end the run before the output folder is prepared, so a file is not
    // replayed in part. Unknown codes are only warned about here and weigh on the exit status at
    // the end.
    if (!plan.problems.empty()) return ReportInputErrors(plan.problems, plan.problems_not_kept);
    for (const std::string& unknown : plan.unknown) ShowWarning(unknown);
    if (plan.unknown_not_kept > 0)
        ShowWarning(Fill(Tr("{1} more lines with unknown record codes"), {Count(plan.unknown_not_kept)}));

    auto stage = OutputStage::Prepare(options.output_folder);
    if (const auto* failure = std::get_if<Failure>(&stage))
        return ReportInputErrors(std::vector<Finding>{failure->message});
    OutputStage& output = *std::get<std::unique_ptr<OutputStage>>(stage);

    // Stays outside the block so that it outlives the session opened with it. The block ends the
    // session before Commit is called.
    MessageRoute route(options.encoding, /*echo=*/true);
    RunReport report;
    {
        auto session = LibrarySession::Open(output.Folder(), options.input_folder, route);
        if (const auto* failure = std::get_if<Failure>(&session)) return ReportInputError(failure->message);
        ProgressBar progress(stderr, plan.records.size(), options.progress, TrLater("writing"));
        report = RunRecords(plan.records, options.encoding, progress);
    }
    const auto committed = output.Commit();
    if (const auto* failure = std::get_if<Failure>(&committed)) return ReportInputError(failure->message);

    std::printf("%s\n\n",
                Fill(Tr("Replayed {1}: {2} writer calls"), {file_name, Count(plan.records.size())}).c_str());
    PrintSummary(stdout, options.output_folder, report);
    if (std::get<ReferenceFolder>(reference).installed) PrintInstalledReference(options.input_folder);
    if (!plan.unknown.empty())
        std::printf("\n%s\n", Fill(Tr("{1} lines with unknown record codes were left out"),
                                   {Count(plan.unknown.size() + plan.unknown_not_kept)})
                                  .c_str());

    // Read from the output folder and so only after Commit. The size limit set for the input does
    // not apply to this file.
    const auto rewritten_bytes = ReadFileBytes(fs::path(options.output_folder) / files::kFci, UINTMAX_MAX);
    // A file that cannot be read back counts as empty: CheckFields then has no lines to compare,
    // but the comparison of the bytes still fails and so does the exit status.
    const std::string rewritten = std::holds_alternative<std::string>(rewritten_bytes)
                                      ? std::get<std::string>(rewritten_bytes)
                                      : std::string();
    const std::vector<std::string> differences = VerifyReplay(plan, rewritten, file_name);
    // Compares the bytes with those read at the start, which catches what the separate checks do
    // not name. The reverse is possible too: an identical file can still break an item rule.
    const bool identical = rewritten == std::get<std::string>(bytes);
    if (!differences.empty()) {
        std::printf("\n%s\n", Tr("The file differs from a correct FCI file:"));
        // The file's own text is quoted in them: shown, never obeyed.
        for (const std::string& difference : differences)
            std::printf("  %s\n", OnOneLine(difference).c_str());
    } else if (!identical) {
        std::printf("\n%s\n", Tr("The file the library writes differs from the file replayed."));
    }
    // Accepted needs all four: no rejected record, no unknown code, no difference and the same
    // bytes.
    return report.rejected.empty() && plan.unknown.empty() && differences.empty() && identical
               ? kExitAccepted
               : kExitRejected;
}

}  // namespace corvella::cli
