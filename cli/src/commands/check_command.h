// corvella check: one of the library's validators (or the GTIN check digit)
// on values given on the command line.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace corvella::cli {

struct CheckOptions {
    std::string kind;
    std::vector<std::string> values;
    std::string input_folder;  // for the kinds looked up in a reference table
};

// The kinds `check` knows, for the help text and the option's choices.
std::vector<std::string> CheckKinds();

// One line per kind: name, what it checks, how many values make one check.
std::string CheckKindsHelp();

int RunCheck(const CheckOptions& options);

}  // namespace corvella::cli
