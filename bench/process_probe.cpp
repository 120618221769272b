/*
 * Reads process and machine figures from /proc and the system clocks, and runs a new copy of the
 * program to collect its output. The /proc readers share ProcField and fall back to a marker value
 * when a field is absent. RunSelf forks, sends the child's stdout into a pipe, drains it with
 * ReadAll and only then waits for the exit status.
 */
#include "process_probe.h"

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <ctime>
#include <fstream>
#include <stdexcept>
#include <string_view>
#include <thread>

namespace bench {

namespace {

// Value after "name:" in a "name: value" file such as /proc/self/status.
std::string ProcField(const char* file, std::string_view name) {
    // A file that cannot be opened ends the loop at once and gives the same empty string as a
    // missing field.
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        if (line.compare(0, name.size(), name) != 0) continue;
        // The search starts after the name, so padding before the colon, as in 'model name<tab>:
        // X', does no harm.
        const std::size_t colon = line.find(':', name.size());
        if (colon == std::string::npos) continue;
        const std::size_t value = line.find_first_not_of(" \t", colon + 1);
        return value == std::string::npos ? std::string{} : line.substr(value);
    }
    return {};
}

std::string ReadAll(int fd) {
    std::string text;
    char buffer[4096];
    // read gives 0 only once no process holds the write end open; a call interrupted by a signal
    // is repeated.
    for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) != 0;) {
        if (got < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("cannot read the child's output");
        }
        text.append(buffer, static_cast<std::size_t>(got));
    }
    return text;
}

double WallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// std::clock is this process's CPU time, user and system, on POSIX systems.
double CpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

}  // namespace

Stopwatch::Stopwatch() : wall_start_(WallSeconds()), cpu_start_(CpuSeconds()) {}

Elapsed Stopwatch::Read() const { return {WallSeconds() - wall_start_, CpuSeconds() - cpu_start_}; }

long PeakResidentKiB() {
    const std::string value = ProcField("/proc/self/status", "VmHWM");
    // The field reads like '3456 kB'; stol stops at the blank and gives 3456.
    return value.empty() ? -1 : std::stol(value);
}

std::string CpuModel() {
    const std::string model = ProcField("/proc/cpuinfo", "model name");
    return model.empty() ? "unknown" : model;
}

std::string LoadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string one, five, fifteen;
    if (!(in >> one >> five >> fifteen)) return "unknown";
    return one + " " + five + " " + fifteen;
}

int UsableCpuCount() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
    return static_cast<int>(std::thread::hardware_concurrency());
}

std::string RunSelf(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    static char self_name[] = "corvella_bench";
    argv.push_back(self_name);
    // The pointers borrow the strings in arguments, which outlive the execv call; execv does not
    // modify them.
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) throw std::runtime_error("cannot make a pipe");
    const pid_t child = fork();
    if (child < 0) throw std::runtime_error("cannot fork");
    if (child == 0) {
        dup2(pipe_ends[1], STDOUT_FILENO);
        close(pipe_ends[0]);
        close(pipe_ends[1]);
        execv("/proc/self/exe", argv.data());
        // Reached only if execv failed. _exit leaves stdio buffers copied from the parent
        // unflushed, and 127 makes the parent throw.
        _exit(127);
    }
    // While the parent held its own write end, ReadAll would never see the end of the output.
    close(pipe_ends[1]);
    std::string output;
    try {
        output = ReadAll(pipe_ends[0]);
    } catch (...) {
        // Closed before the wait, so that a child blocked on a full pipe fails its write instead
        // of blocking both processes.
        close(pipe_ends[0]);
        waitpid(child, nullptr, 0);
        throw;
    }
    close(pipe_ends[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        throw std::runtime_error("the measuring process failed (status " + std::to_string(status) + ")");
    }
    return output;
}

}  // namespace bench
