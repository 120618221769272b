/*
 * Shows input errors as messages and gives the exit status for them, so that a caller can return
 * the result directly. A plain list is cut at kErrorsShown and closed by a line saying that
 * nothing was written; a grouped list is shown whole, without that line. ReportInputErrorsTogether
 * joins the two forms.
 */
#include "output/input_errors.h"

#include <algorithm>

#include "language/translation.h"
#include "output/exit_status.h"
#include "terminal/messages.h"

namespace corvella::cli {

namespace {

// Past this many, errors are counted, not listed.
constexpr std::size_t kErrorsShown = 50;

}  // namespace

int ReportInputError(const Finding& error) {
    Show(Level::Error, error);
    return kExitInputError;
}

int ReportInputErrors(const std::vector<Finding>& errors, std::size_t not_kept) {
    for (std::size_t i = 0; i < errors.size() && i < kErrorsShown; ++i) Show(Level::Error, errors[i]);
    const std::size_t shown = std::min(errors.size(), kErrorsShown);
    // With 60 errors given and 5 not kept, 50 are shown and the line counts 65 - 50 = 15 more.
    if (errors.size() + not_kept > shown) {
        ShowFollowing(Level::Error, "more",
                      Fill(Tr("... and {1} more errors"), {Count(errors.size() + not_kept - shown)}));
    }
    ShowFollowing(Level::Error, "nothing-written", Tr("nothing was written"));
    return kExitInputError;
}

int ReportInputErrors(const std::vector<std::string>& errors, std::size_t not_kept) {
    return ReportInputErrors(std::vector<Finding>(errors.begin(), errors.end()), not_kept);
}

int ReportInputErrorsUnder(const char* pattern, const std::vector<Finding>& errors) {
    if (CurrentMessageFormat() == MessageFormat::Json) {
        for (const Finding& error : errors) Show(Level::Error, error);
        return kExitInputError;
    }
    std::string joined;
    // The separator goes before each error but the first, whose indent comes from the pattern
    // itself.
    for (const Finding& error : errors) joined += (joined.empty() ? "" : "\n  ") + error.Shown();
    return ReportInputError(Fill(pattern, {joined}));
}

int ReportInputErrorsTogether(const char* pattern, const std::vector<Finding>& grouped,
                              const std::vector<Finding>& others) {
    if (others.empty()) return ReportInputErrorsUnder(pattern, grouped);
    // As text, an empty group would still show its pattern with nothing under it.
    if (!grouped.empty()) ReportInputErrorsUnder(pattern, grouped);
    return ReportInputErrors(others);
}

}  // namespace corvella::cli
