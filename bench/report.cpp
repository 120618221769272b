/*
 * Turns the measured rounds into printed tables and judges them against fixed targets. PhaseTimes
 * reduces a workload's rounds to a median, while MedianRatio compares two workloads round by
 * round. PrintTargets sorts the results by item count once and hands them to three checks: session
 * against limit, growth of peak memory, and growth of time with the item count. The verdicts are
 * only printed; nothing is returned to the caller.
 */
#include "report.h"

#include <algorithm>
#include <cstdio>

namespace bench {

namespace {

// Limits the benchmark is held to. Times are judged on CPU time (see
// Elapsed); the wall-clock figures are printed beside them.
constexpr double kMaxSessionOverLimit = 1.10;
constexpr std::size_t kSmallestRatedItems = 10000;  // below, the session's fixed start dominates
constexpr double kMaxPerItemCostGrowth = 1.2;       // 100,000 items at most 12 x 10,000 items
constexpr long kMaxPeakGrowthKiB = 1024;            // ~10 bytes kept per item at 100,000 items

// Takes its own copy because it sorts. An even count gives the mean of the middle two, so {4, 1,
// 3, 2} gives 2.5; an empty list gives 0.
double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Member is a pointer to a field of Elapsed, so one function serves both the wall clock and the
// CPU time.
template <typename Member>
double MedianOf(const std::vector<Elapsed>& rounds, Member member) {
    std::vector<double> values;
    for (const Elapsed& round : rounds) values.push_back(round.*member);
    return Median(values);
}

const char* Verdict(bool met) { return met ? "met" : "MISSED"; }

// Works on a copy, which leaves the caller's results in the order the item counts were given.
std::vector<SizeResult> ByItems(std::vector<SizeResult> results) {
    std::sort(results.begin(), results.end(),
              [](const SizeResult& a, const SizeResult& b) { return a.items < b.items; });
    return results;
}

// The median over the rounds of session / other, each round's pair measured
// one right after the other: a machine that slows down for a while slows
// both sides of a pair, and the median drops the rounds it split.
double MedianRatio(const PhaseTimes& session, const PhaseTimes& other, double Elapsed::*member) {
    // The result can differ from the ratio of the two medians. Sessions of 2, 6 and 3 s against 1,
    // 3 and 2 s give ratios 2, 2 and 1.5, so 2.00 is reported, while the medians 3 and 2 would
    // give 1.50.
    std::vector<double> ratios;
    for (std::size_t i = 0; i < session.rounds.size() && i < other.rounds.size(); ++i) {
        ratios.push_back(session.rounds[i].*member / other.rounds[i].*member);
    }
    return Median(ratios);
}

// Only the CPU ratio decides the verdict: 1.08 is met and 1.15 is missed, whatever the wall clock
// says. Sizes below kSmallestRatedItems are passed over, and if that leaves none, a line says so
// instead of printing nothing.
void PrintLimitTarget(const std::vector<SizeResult>& results) {
    bool any = false;
    for (const SizeResult& r : results) {
        if (r.items < kSmallestRatedItems) continue;
        any = true;
        const double cpu = MedianRatio(r.session, r.limit, &Elapsed::cpu_seconds);
        const double wall = MedianRatio(r.session, r.limit, &Elapsed::wall_seconds);
        std::printf(
            "  session/limit at %zu items: %.2f CPU, %.2f wall (at most %.2f)  %s;"
            " session/floor %.2f CPU\n",
            r.items, cpu, wall, kMaxSessionOverLimit, Verdict(cpu <= kMaxSessionOverLimit),
            r.session.Cpu() / r.floor.Cpu());
    }
    if (!any) std::printf("  session/limit: not rated below %zu items\n", kSmallestRatedItems);
}

// Needs the results in ascending order, since it compares only the first and the last. Peaks of
// 3500 and 4200 KiB give +700 KiB, which is met; a smaller peak at the larger count gives a
// negative growth and is met too.
void PrintMemoryTarget(const std::vector<SizeResult>& sorted) {
    if (sorted.size() < 2) {
        std::printf("  peak memory against item count: needs two item counts\n");
        return;
    }
    const SizeResult& smallest = sorted.front();
    const SizeResult& largest = sorted.back();
    const long growth = largest.peak_kib - smallest.peak_kib;
    std::printf("  peak memory from %zu to %zu items: %+ld KiB (limit +%ld KiB)  %s\n", smallest.items,
                largest.items, growth, kMaxPeakGrowthKiB, Verdict(growth <= kMaxPeakGrowthKiB));
}

// Compares each size with the one before it in ascending order. From 10,000 to 100,000 items the
// scale is 10, so the larger session may take up to 1.2 x 10 = 12 times the CPU time of the
// smaller.
void PrintCostPerItemTarget(const std::vector<SizeResult>& sorted) {
    for (std::size_t i = 1; i < sorted.size(); ++i) {
        const SizeResult& small = sorted[i - 1];
        const SizeResult& large = sorted[i];
        // The same count given twice on the command line has no growth to judge.
        if (large.items == small.items) continue;
        const double scale = static_cast<double>(large.items) / static_cast<double>(small.items);
        const double cpu = large.session.Cpu() / small.session.Cpu();
        const double wall = large.session.Wall() / small.session.Wall();
        const double limit = kMaxPerItemCostGrowth * scale;
        std::printf("  time(%zu) / time(%zu): %.2f CPU, %.2f wall (limit %.1f)  %s\n", large.items,
                    small.items, cpu, wall, limit, Verdict(cpu <= limit));
    }
}

}  // namespace

// Wall and Cpu each pick their own median, so the two figures may come from different rounds.
double PhaseTimes::Wall() const { return MedianOf(rounds, &Elapsed::wall_seconds); }
double PhaseTimes::Cpu() const { return MedianOf(rounds, &Elapsed::cpu_seconds); }

// MeasureAll calls this before it starts a child, so the load average shows other work on the
// machine and not the benchmark's own.
void PrintMachine(const Machine& m) {
    std::printf("Corvella benchmark\n");
    std::printf("  CPU:              %s, %d usable core(s)\n", m.cpu_model.c_str(), m.cpus);
    std::printf("  load average:     %s (at the start)\n", m.load_average.c_str());
    std::printf("  reference tables: %s (ncm.res: %zu codes)\n", m.reference_dir.c_str(), m.ncm_codes);
    std::printf("  scratch output:   %s (removed at the end)\n", m.scratch_dir.c_str());
    std::printf("  each item count runs in a fresh process; times are medians of %d round(s)\n\n", m.rounds);
}

// Rows keep the order of results. Times are held in seconds and shown in milliseconds, and the
// rate comes from the median session: 1000 items in 0.05 s print as 50.0 ms and 20000 items/s.
void PrintSessionTables(const std::vector<SizeResult>& results) {
    std::printf("Full session (Inicia_FCI, 0000-0990, 5001, N x 5020, 5990, 9001-9999, Finaliza_FCI)\n");
    std::printf("against its floor: N appends of a line of the same length, opening and closing the\n");
    std::printf("file each time, with the least system calls the write rule allows (floor: open,\n");
    std::printf("write, close); the limit: the floor and one stat of ncm.res per line, the least that a\n");
    std::printf("lookup which sees every change of the table can add; stdio (fopen, fwrite, fflush,\n");
    std::printf("fclose) for comparison. All measured side by side in one process per size; the\n");
    std::printf("ratios are medians of each round's own ratio.\n\n");
    std::printf("Wall clock\n");
    std::printf("%10s %11s %10s %10s %10s %14s %14s %10s %10s %10s\n", "items", "session ms", "items/s",
                "floor ms", "limit ms", "session/floor", "session/limit", "stdio ms", "peak KiB",
                "start KiB");
    for (const SizeResult& r : results) {
        // The two ratios here pair the rounds, so they need not equal the quotient of the
        // millisecond columns in the same row.
        std::printf("%10zu %11.1f %10.0f %10.1f %10.1f %14.2f %14.2f %10.1f %10ld %10ld\n", r.items,
                    r.session.Wall() * 1e3, static_cast<double>(r.items) / r.session.Wall(),
                    r.floor.Wall() * 1e3, r.limit.Wall() * 1e3,
                    MedianRatio(r.session, r.floor, &Elapsed::wall_seconds),
                    MedianRatio(r.session, r.limit, &Elapsed::wall_seconds), r.stdio_floor.Wall() * 1e3,
                    r.peak_kib, r.start_kib);
    }
    std::printf("\nCPU time of the process (user + system)\n");
    std::printf("%10s %11s %10s %10s %10s %14s %14s %10s\n", "items", "session ms", "items/s", "floor ms",
                "limit ms", "session/floor", "session/limit", "stdio ms");
    for (const SizeResult& r : results) {
        std::printf("%10zu %11.1f %10.0f %10.1f %10.1f %14.2f %14.2f %10.1f\n", r.items,
                    r.session.Cpu() * 1e3, static_cast<double>(r.items) / r.session.Cpu(),
                    r.floor.Cpu() * 1e3, r.limit.Cpu() * 1e3, r.session.Cpu() / r.floor.Cpu(),
                    r.session.Cpu() / r.limit.Cpu(), r.stdio_floor.Cpu() * 1e3);
    }
    std::printf("\n");
}

void PrintValidatorTable(const std::vector<ValidatorRate>& rates, std::size_t calls) {
    std::printf("Validators (%zu calls each, cycling through a fixed mix of inputs)\n\n", calls);
    std::printf("%10s %8s %8s %16s %12s\n", "validator", "inputs", "valid", "calls/s", "ns/call");
    for (const ValidatorRate& rate : rates) {
        // The time per call is the inverse of the rate: 20,000,000 calls/s is 50.0 ns.
        std::printf("%10s %8zu %8zu %16.0f %12.1f\n", rate.name.c_str(), rate.inputs, rate.valid,
                    rate.calls_per_second, 1e9 / rate.calls_per_second);
    }
    std::printf("\n");
}

void PrintTargets(const std::vector<SizeResult>& results) {
    // The memory and cost checks rely on this order; without it their growth figures could run
    // from a larger count to a smaller one.
    const std::vector<SizeResult> sorted = ByItems(results);
    std::printf("Targets (judged on CPU time)\n");
    PrintLimitTarget(sorted);
    PrintMemoryTarget(sorted);
    PrintCostPerItemTarget(sorted);
}

}  // namespace bench
