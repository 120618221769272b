/*
 * Prints input errors to standard error and returns kExitInputError, so a caller can report and
 * take its exit status in one call.
 */
#include "input/input_errors.h"

#include <cstdio>

#include "commands/exit_status.h"
#include "text/translation.h"

namespace corvella::cli {

namespace {

// Past this many, errors are counted, not listed.
constexpr std::size_t kErrorsShown = 50;

}  // namespace

int ReportInputError(const std::string& message) {
    std::fprintf(stderr, "corvella: %s\n", Fill(Tr("error: {1}"), {message}).c_str());
    return kExitInputError;
}

int ReportInputErrors(const std::vector<std::string>& messages) {
    for (std::size_t i = 0; i < messages.size() && i < kErrorsShown; ++i) {
        std::fprintf(stderr, "corvella: %s\n", Fill(Tr("error: {1}"), {messages[i]}).c_str());
    }
    // With 53 messages the first 50 are listed and this line counts the other 3; with exactly 50
    // it is left out.
    if (messages.size() > kErrorsShown) {
        std::fprintf(stderr, "corvella: %s\n",
                     Fill(Tr("... and {1} more errors"), {Count(messages.size() - kErrorsShown)}).c_str());
    }
    std::fprintf(stderr, "corvella: %s\n", Tr("nothing was written"));
    return kExitInputError;
}

}  // namespace corvella::cli
