#include "output/input_errors.h"

#include <algorithm>
#include <cstdio>

#include "language/translation.h"
#include "output/exit_status.h"
#include "terminal/terminal_text.h"

namespace corvella::cli {

namespace {

// Past this many, errors are counted, not listed.
constexpr std::size_t kErrorsShown = 50;

}  // namespace

int ReportInputError(const std::string& message) {
    PrintMessage(stderr, Fill(Tr("error: {1}"), {message}));
    return kExitInputError;
}

int ReportInputErrors(const std::vector<std::string>& messages, std::size_t not_kept) {
    for (std::size_t i = 0; i < messages.size() && i < kErrorsShown; ++i) {
        PrintMessage(stderr, Fill(Tr("error: {1}"), {messages[i]}));
    }
    const std::size_t shown = std::min(messages.size(), kErrorsShown);
    if (messages.size() + not_kept > shown) {
        PrintMessage(stderr,
                     Fill(Tr("... and {1} more errors"), {Count(messages.size() + not_kept - shown)}));
    }
    PrintMessage(stderr, Tr("nothing was written"));
    return kExitInputError;
}

}  // namespace corvella::cli
