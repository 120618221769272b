// What the benchmark learns from the operating system: its own peak memory,
// the machine it runs on, and the output of a fresh copy of itself.
#pragma once

#include <string>
#include <vector>

namespace bench {

// Peak resident set of this process image in KiB (VmHWM). Unlike
// getrusage's ru_maxrss, which survives exec and so starts from the
// parent's footprint at fork, VmHWM belongs to the image alone.
long PeakResidentKiB();

// "model name" of /proc/cpuinfo, or "unknown".
std::string CpuModel();

// CPUs this process may run on, as nproc counts them.
int UsableCpuCount();

// Runs this program again with arguments and returns what it printed on
// stdout; its stderr passes through. Throws std::runtime_error when it
// cannot be started or does not exit with 0.
std::string RunSelf(const std::vector<std::string>& arguments);

}  // namespace bench
