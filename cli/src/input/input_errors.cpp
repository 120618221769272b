#include "input/input_errors.h"

#include <cstdio>

#include "commands/exit_status.h"

namespace corvella::cli {

namespace {

// Past this many, errors are counted, not listed.
constexpr std::size_t kErrorsShown = 50;

}  // namespace

int ReportInputError(const std::string& message) {
    std::fprintf(stderr, "corvella: error: %s\n", message.c_str());
    return kExitInputError;
}

int ReportInputErrors(const std::vector<std::string>& messages) {
    for (std::size_t i = 0; i < messages.size() && i < kErrorsShown; ++i) {
        std::fprintf(stderr, "corvella: error: %s\n", messages[i].c_str());
    }
    if (messages.size() > kErrorsShown) {
        std::fprintf(stderr, "corvella: ... and %zu more errors\n", messages.size() - kErrorsShown);
    }
    std::fprintf(stderr, "corvella: nothing was written\n");
    return kExitInputError;
}

}  // namespace corvella::cli
