// How input errors reach the user: one message each (terminal/messages.h),
// a long list cut short, and the exit status that says nothing was written.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "base/finding.h"

namespace corvella::cli {

// Shows the error and gives kExitInputError.
int ReportInputError(const Finding& error);

// Shows the errors (at most fifty), says that nothing was written, and
// gives kExitInputError.
// not_kept: more errors found, beyond those given, that were only counted.
int ReportInputErrors(const std::vector<Finding>& errors, std::size_t not_kept = 0);
int ReportInputErrors(const std::vector<std::string>& errors, std::size_t not_kept = 0);

// Shows the errors as one, a line each in the {1} of pattern ("company
// data:\n  {1}"); for a program, one message each. Gives kExitInputError.
int ReportInputErrorsUnder(const char* pattern, const std::vector<Finding>& errors);

// Both kinds at once, so that a run tells everything it found: the grouped
// errors as ReportInputErrorsUnder shows them, then the others as
// ReportInputErrors does. Gives kExitInputError.
int ReportInputErrorsTogether(const char* pattern, const std::vector<Finding>& grouped,
                              const std::vector<Finding>& others);

}  // namespace corvella::cli
