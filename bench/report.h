// The tables corvella_bench prints, and the targets read from them.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "validator_workload.h"

namespace bench {

// What one fresh process measured for one item count.
struct SizeResult {
    std::size_t items = 0;
    std::vector<double> session_seconds;  // one per round
    std::vector<double> floor_seconds;    // one per round
    long start_kib = 0;                   // peak resident set before the first session
    long peak_kib = 0;                    // peak resident set after the last round

    double Session() const;  // medians of the rounds
    double Floor() const;
};

struct Machine {
    std::string cpu_model;
    int cpus = 0;
    std::string reference_dir;
    std::size_t ncm_codes = 0;
    std::string scratch_dir;
    int rounds = 0;
};

void PrintMachine(const Machine& machine);
void PrintSessionTable(const std::vector<SizeResult>& results);
void PrintValidatorTable(const std::vector<ValidatorRate>& rates, std::size_t calls);
// Each target with its measured value and "met" or "MISSED"; informative
// only, the exit status does not depend on it.
void PrintTargets(const std::vector<SizeResult>& results);

}  // namespace bench
