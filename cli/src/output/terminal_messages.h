// The lines the command line writes to stderr about the input, each with
// its kind in the user's language: "corvella: warning: ...",
// "corvella: aviso: ...". Errors are reported by output/input_errors.h.
#pragma once

#include <string>

namespace corvella::cli {

void ShowWarning(const std::string& warning);
void ShowNote(const std::string& note);

}  // namespace corvella::cli
