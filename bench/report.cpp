#include "report.h"

#include <algorithm>
#include <cstdio>

namespace bench {

namespace {

// Limits the benchmark is held to.
constexpr double kMaxSessionOverFloor = 1.5;
constexpr double kMaxPerItemCostGrowth = 1.2;  // 100,000 items at most 12 x 10,000 items
constexpr long kMaxPeakGrowthKiB = 1024;       // ~10 bytes per item kept at 100,000 items
constexpr std::size_t kSmallestRatedItems = 10000;

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

const char* Verdict(bool met) { return met ? "met" : "MISSED"; }

void PrintFloorTarget(const std::vector<SizeResult>& results) {
    bool any = false;
    for (const SizeResult& r : results) {
        if (r.items < kSmallestRatedItems) continue;
        any = true;
        const double ratio = r.Session() / r.Floor();
        std::printf("  session/floor at %zu items: %.2f (limit %.1f)  %s\n", r.items, ratio,
                    kMaxSessionOverFloor, Verdict(ratio <= kMaxSessionOverFloor));
    }
    if (!any) std::printf("  session/floor: not rated below %zu items\n", kSmallestRatedItems);
}

void PrintMemoryTarget(const std::vector<SizeResult>& results) {
    if (results.size() < 2) {
        std::printf("  peak memory against item count: needs two item counts\n");
        return;
    }
    const auto [smallest, largest] =
        std::minmax_element(results.begin(), results.end(),
                            [](const SizeResult& a, const SizeResult& b) { return a.items < b.items; });
    const long growth = largest->peak_kib - smallest->peak_kib;
    std::printf("  peak memory from %zu to %zu items: %+ld KiB (limit +%ld KiB)  %s\n", smallest->items,
                largest->items, growth, kMaxPeakGrowthKiB, Verdict(growth <= kMaxPeakGrowthKiB));
}

void PrintCostPerItemTarget(const std::vector<SizeResult>& results) {
    std::vector<SizeResult> sorted = results;
    std::sort(sorted.begin(), sorted.end(),
              [](const SizeResult& a, const SizeResult& b) { return a.items < b.items; });
    for (std::size_t i = 1; i < sorted.size(); ++i) {
        const SizeResult& small = sorted[i - 1];
        const SizeResult& large = sorted[i];
        if (large.items == small.items) continue;
        const double scale = static_cast<double>(large.items) / static_cast<double>(small.items);
        const double growth = large.Session() / small.Session();
        const double limit = kMaxPerItemCostGrowth * scale;
        std::printf("  time(%zu) / time(%zu): %.2f (limit %.1f)  %s\n", large.items, small.items, growth,
                    limit, Verdict(growth <= limit));
    }
}

}  // namespace

double SizeResult::Session() const { return Median(session_seconds); }
double SizeResult::Floor() const { return Median(floor_seconds); }

void PrintMachine(const Machine& m) {
    std::printf("Corvella benchmark\n");
    std::printf("  CPU:              %s, %d usable core(s)\n", m.cpu_model.c_str(), m.cpus);
    std::printf("  reference tables: %s (ncm.res: %zu codes)\n", m.reference_dir.c_str(), m.ncm_codes);
    std::printf("  scratch output:   %s (removed at the end)\n", m.scratch_dir.c_str());
    std::printf("  each item count runs in a fresh process; times are medians of %d round(s)\n\n", m.rounds);
}

void PrintSessionTable(const std::vector<SizeResult>& results) {
    std::printf("Full session (Inicia_FCI, 0000-0990, 5001, N x 5020, 5990, 9001-9999, Finaliza_FCI)\n");
    std::printf("against its floor (N appends of a line of the same length, open and close each time)\n\n");
    std::printf("%10s %12s %12s %12s %14s %12s %12s\n", "items", "session ms", "items/s", "floor ms",
                "session/floor", "peak KiB", "start KiB");
    for (const SizeResult& r : results) {
        const double session = r.Session();
        const double floor = r.Floor();
        std::printf("%10zu %12.1f %12.0f %12.1f %14.2f %12ld %12ld\n", r.items, session * 1e3,
                    static_cast<double>(r.items) / session, floor * 1e3, session / floor, r.peak_kib,
                    r.start_kib);
    }
    std::printf("\n");
}

void PrintValidatorTable(const std::vector<ValidatorRate>& rates, std::size_t calls) {
    std::printf("Validators (%zu calls each, cycling through a fixed mix of inputs)\n\n", calls);
    std::printf("%10s %8s %8s %16s %12s\n", "validator", "inputs", "valid", "calls/s", "ns/call");
    for (const ValidatorRate& rate : rates) {
        std::printf("%10s %8zu %8zu %16.0f %12.1f\n", rate.name.c_str(), rate.inputs, rate.valid,
                    rate.calls_per_second, 1e9 / rate.calls_per_second);
    }
    std::printf("\n");
}

void PrintTargets(const std::vector<SizeResult>& results) {
    std::printf("Targets\n");
    PrintFloorTarget(results);
    PrintMemoryTarget(results);
    PrintCostPerItemTarget(results);
}

}  // namespace bench
