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
int ReportInputErrors(const std::vector<std::string>& messages);

}  // namespace corvella::cli
