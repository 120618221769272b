// The library of the build tree, loaded as the program loads its own, for
// the test programs: false (the reason told on stderr) when it does not load.
#pragma once

#include <cstdio>
#include <string>
#include <variant>

#include "library_functions.h"

inline bool UseTestLibrary() {
    auto loaded = demo::LoadLibraryFunctions({DEMO_TEST_LIBRARY});
    if (const auto* problem = std::get_if<std::string>(&loaded)) {
        std::fprintf(stderr, "%s\n", problem->c_str());
        return false;
    }
    demo::UseLibrary(std::get<demo::LibraryFunctions>(loaded));
    return true;
}
