// corvella_bench: how fast a full FCI session runs against the floor set by
// appending every line with its own open and close, whether memory and cost
// per item stay flat as the item count grows, and how fast the validators are.
//
// Each item count is measured in a fresh process (this program run again
// with --child-items), so that its peak memory says what that count needs
// and nothing left over from a larger count before it.
#include <stdlib.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <sstream>
#include <stdexcept>

#include "options.h"
#include "process_probe.h"
#include "report.h"
#include "session_workload.h"
#include "validator_workload.h"

namespace fs = std::filesystem;

namespace bench {

namespace {

ItemSource LoadItems(const Options& options) {
    return ItemSource(ReadNcmCodes(fs::path(options.reference_dir) / "ncm.res"));
}

void Print(std::ostream& out, const Elapsed& elapsed) {
    out << ' ' << elapsed.wall_seconds << ' ' << elapsed.cpu_seconds;
}

bool Read(std::istream& in, Elapsed& elapsed) {
    return static_cast<bool>(in >> elapsed.wall_seconds >> elapsed.cpu_seconds);
}

// Child: one item count, all rounds. Prints on one line the peak memory
// before and after, then per round the wall and CPU seconds of the session,
// the floor (the system calls the library makes), the limit (the floor and
// a stat of ncm.res per line) and the stdio variant, side by side.
void MeasureOneSize(const Options& options) {
    const ItemSource items = LoadItems(options);
    const std::size_t count = *options.child_items;
    const fs::path output(options.child_output_dir);
    const long start_kib = PeakResidentKiB();
    std::ostringstream rounds;
    rounds.precision(9);
    for (int round = 0; round < options.rounds; ++round) {
        const fs::path session_dir = output / "session";
        fs::create_directories(session_dir);
        Print(rounds, RunSession(items, count, options.reference_dir, session_dir));
        fs::remove_all(session_dir);
        // The floors write a file of the same name at the same depth as the
        // session's, so that the kernel walks a path of the same length.
        const fs::path floor_dir = output / "floor";
        fs::create_directories(floor_dir);
        for (const FloorCalls calls : {FloorCalls::Bare, FloorCalls::Limit, FloorCalls::Stdio}) {
            const fs::path floor_file = floor_dir / "FCI.txt";
            Print(rounds,
                  RunFloor(items, count, floor_file, calls, fs::path(options.reference_dir) / "ncm.res"));
            fs::remove(floor_file);
        }
    }
    std::printf("%ld %ld%s\n", start_kib, PeakResidentKiB(), rounds.str().c_str());
}

SizeResult ParseChildOutput(std::size_t items, const std::string& text) {
    SizeResult result;
    result.items = items;
    std::istringstream in(text);
    if (!(in >> result.start_kib >> result.peak_kib))
        throw std::runtime_error("unreadable child output: " + text);
    for (Elapsed session, floor, limit, stdio;
         Read(in, session) && Read(in, floor) && Read(in, limit) && Read(in, stdio);) {
        result.session.rounds.push_back(session);
        result.floor.rounds.push_back(floor);
        result.limit.rounds.push_back(limit);
        result.stdio_floor.rounds.push_back(stdio);
    }
    if (result.session.rounds.empty()) throw std::runtime_error("child measured no round: " + text);
    return result;
}

fs::path MakeScratchDirectory(const std::string& work_dir) {
    std::string pattern = (fs::path(work_dir) / "corvella-bench-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a directory in " + work_dir);
    return pattern;
}

void MeasureAll(const Options& options) {
    const std::size_t ncm_codes = LoadItems(options).CodeCount();
    const fs::path scratch = MakeScratchDirectory(options.work_dir);
    PrintMachine({CpuModel(), UsableCpuCount(), LoadAverage(), options.reference_dir, ncm_codes,
                  scratch.string(), options.rounds});
    std::fflush(stdout);  // before the children write to the same stdout
    std::vector<SizeResult> results;
    try {
        for (const std::size_t items : options.item_counts) {
            const fs::path output = scratch / std::to_string(items);
            fs::create_directories(output);
            const std::string text =
                RunSelf({"--child-items", std::to_string(items), "--rounds", std::to_string(options.rounds),
                         "--reference", options.reference_dir, "--child-output", output.string()});
            results.push_back(ParseChildOutput(items, text));
        }
    } catch (...) {
        fs::remove_all(scratch);
        throw;
    }
    fs::remove_all(scratch);
    const std::vector<ValidatorRate> rates = MeasureValidators(options.validator_calls);
    PrintSessionTables(results);
    PrintValidatorTable(rates, options.validator_calls);
    PrintTargets(results);
}

}  // namespace

}  // namespace bench

int main(int argc, char** argv) {
    bench::Options options;
    try {
        options = bench::ParseOptions(argc, argv);
    } catch (const std::invalid_argument& problem) {
        if (*problem.what() != '\0') std::fprintf(stderr, "corvella_bench: %s\n", problem.what());
        std::fputs(bench::Usage(), stderr);
        return 2;
    }
    try {
        if (options.child_items) {
            bench::MeasureOneSize(options);
        } else {
            bench::MeasureAll(options);
        }
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "corvella_bench: %s\n", failure.what());
        return 1;
    }
    return 0;
}
