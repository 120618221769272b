// Command line of corvella_bench.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace bench {

struct Options {
    std::vector<std::size_t> item_counts{1000, 10000, 100000};
    int rounds = 3;                         // per item count; the median is reported
    std::size_t validator_calls = 2000000;  // per validator
    std::string reference_dir = CORVELLA_REFERENCE_DIR;
    std::string work_dir = "/tmp";  // a private directory is made inside
    // Set only in the child process that measures one item count.
    std::optional<std::size_t> child_items;
    std::string child_output_dir;
};

// Throws std::invalid_argument with a message for the user.
Options ParseOptions(int argc, char** argv);

const char* Usage();

}  // namespace bench
