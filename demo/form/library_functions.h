// The library functions the window calls, resolved by name when the program
// starts. The window does not link the library: a missing library, or one
// that lacks a function, is then told to the user in a message box that
// names it, instead of the program failing to start without a word (or
// vanishing when the button that needs the function is pressed).
#pragma once

#include <string>
#include <variant>
#include <vector>

#include "corvella.h"          // the functions' types and calling convention only
#include "corvella_exports.h"  // CORVELLA_EXPORTS: every export of corvella.def

namespace demo {

struct LibraryFunctions {
#define DEMO_DECLARE_FUNCTION(name) decltype(&::name) name = nullptr;
    CORVELLA_EXPORTS(DEMO_DECLARE_FUNCTION)
#undef DEMO_DECLARE_FUNCTION
};

// The library's file name on this system ("libcorvella.so.3",
// "corvella.dll").
std::string LibraryFileName();

// Where the program looks for the library, in order: beside itself, then
// (not on Windows, where DLLs are installed beside the programs) in the
// library folder of an installed tree (bin/../lib) and the system's own
// search (the bare file name). Paths are UTF-8, with the system's
// separators.
std::vector<std::string> LibraryCandidates(const std::string& programFolder);

// Loads the first candidate that loads and resolves every function; the
// message for the user (Portuguese, as the window; UTF-8) when none does.
// The library stays loaded for the life of the program.
std::variant<LibraryFunctions, std::string> LoadLibraryFunctions(const std::vector<std::string>& candidates);

// The functions in use; set once at start, before the window is created.
void UseLibrary(const LibraryFunctions& functions);
const LibraryFunctions& Library();

}  // namespace demo
