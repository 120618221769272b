// How input errors reach the user: one line each on stderr, a long list cut
// short, and the exit status that says nothing was written.
#pragma once

#include <string>
#include <vector>

namespace corvella::cli {

// Prints the message and gives kExitInputError.
int ReportInputError(const std::string& message);

// Prints the messages (at most fifty), says that nothing was written, and
// gives kExitInputError.
// not_kept: more errors found, beyond those given, that were only counted.
int ReportInputErrors(const std::vector<std::string>& messages, std::size_t not_kept = 0);

}  // namespace corvella::cli
