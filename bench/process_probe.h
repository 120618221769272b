// What the benchmark learns from the operating system: its own peak memory,
// the machine it runs on, and the output of a fresh copy of itself.
#pragma once

#include <string>
#include <vector>

namespace bench {

// Time taken by one workload: on the wall clock, and on this process's CPU
// clock (user and system time). Writes that land in the page cache wait
// for nothing but the CPU, so on a machine shared with other work the CPU
// time still compares two workloads fairly when the wall clock does not.
struct Elapsed {
    double wall_seconds = 0;
    double cpu_seconds = 0;
};

class Stopwatch {
  public:
    Stopwatch();  // starts
    Elapsed Read() const;

  private:
    double wall_start_, cpu_start_;
};

// Peak resident set of this process image in KiB (VmHWM). Unlike
// getrusage's ru_maxrss, which survives exec and so starts from the
// parent's footprint at fork, VmHWM belongs to the image alone.
long PeakResidentKiB();

// "model name" of /proc/cpuinfo, or "unknown".
std::string CpuModel();

// The three load averages of /proc/loadavg, or "unknown": other work on
// the machine shows in the wall-clock figures.
std::string LoadAverage();

// CPUs this process may run on, as nproc counts them.
int UsableCpuCount();

// Runs this program again with arguments and returns what it printed on
// stdout; its stderr passes through. Throws std::runtime_error when it
// cannot be started or does not exit with 0.
std::string RunSelf(const std::vector<std::string>& arguments);

}  // namespace bench
