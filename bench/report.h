// The tables corvella_bench prints, and the targets read from them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "process_probe.h"
#include "validator_workload.h"

namespace bench {

// One workload's times over the rounds of one item count.
struct PhaseTimes {
    std::vector<Elapsed> rounds;
    double Wall() const;  // medians of the rounds
    double Cpu() const;
};

// What one fresh process measured for one item count.
struct SizeResult {
    std::size_t items = 0;
    PhaseTimes session;
    PhaseTimes floor;        // open, write, close: the least the write rule allows
    PhaseTimes limit;        // the floor and one stat of ncm.res per line
    PhaseTimes stdio_floor;  // fopen, fwrite, fflush, fclose
    long start_kib = 0;      // peak resident set before the first session
    long peak_kib = 0;       // peak resident set after the last round
};

struct Machine {
    std::string cpu_model;
    int cpus = 0;
    std::string load_average;
    std::string reference_dir;
    std::size_t ncm_codes = 0;
    std::string scratch_dir;
    int rounds = 0;
};

void PrintMachine(const Machine& machine);
void PrintSessionTables(const std::vector<SizeResult>& results);
void PrintValidatorTable(const std::vector<ValidatorRate>& rates, std::size_t calls);
// Each target with its measured value and "met" or "MISSED"; informative
// only, the exit status does not depend on it.
void PrintTargets(const std::vector<SizeResult>& results);

}  // namespace bench
