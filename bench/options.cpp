/*
 * Turns the command line into an Options value, or throws std::invalid_argument, which main
 * answers with the usage text and exit status 2. ParseOptions walks the arguments as pairs of
 * option and value and overwrites the defaults held in Options, with ParseCount and ParseCountList
 * checking the numbers. The same parser reads the --child-items and --child-output pairs that a
 * parent process hands to its children.
 */
#include "options.h"

#include <charconv>
#include <stdexcept>
#include <string_view>

namespace bench {

namespace {

// from_chars takes no sign and no leading blanks, and the end check refuses leftovers, so '10k',
// '-5', '0' and an empty text throw, as does a number too large for std::size_t.
std::size_t ParseCount(std::string_view text, std::string_view option) {
    std::size_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || value == 0) {
        throw std::invalid_argument(std::string(option) + " needs positive whole numbers, got '" +
                                    std::string(text) + "'");
    }
    return value;
}

// '1000,5000' gives {1000, 5000}; '1000,' throws, because the empty piece after the comma reaches
// ParseCount.
std::vector<std::size_t> ParseCountList(std::string_view text, std::string_view option) {
    std::vector<std::size_t> counts;
    while (true) {
        const std::size_t comma = text.find(',');
        counts.push_back(ParseCount(text.substr(0, comma), option));
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    return counts;
}

}  // namespace

// The defaults named in this text are written out by hand and have to follow the initialisers in
// Options.
const char* Usage() {
    return "usage: corvella_bench [--items N[,N...]] [--rounds R] [--validator-calls C]\n"
           "                      [--reference DIR] [--work DIR]\n"
           "  --items            item counts of the full session (default 1000,10000,100000)\n"
           "  --rounds           rounds per item count, median reported (default 3)\n"
           "  --validator-calls  calls per validator (default 2000000)\n"
           "  --reference        directory with cfop.res, municipio.res, ncm.res, pais.res\n"
           "                     (default: the examples/reference of the source tree)\n"
           "  --work             where the scratch directory is made (default /tmp); use the\n"
           "                     file system the real output will go to\n";
}

Options ParseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view option = argv[i];
        // The empty message makes main print the usage text alone.
        if (option == "--help" || option == "-h") throw std::invalid_argument("");
        if (i + 1 >= argc) throw std::invalid_argument(std::string(option) + " needs a value");
        // Whatever follows the option is its value, even if it starts with dashes.
        const std::string_view value = argv[++i];
        if (option == "--items") {
            options.item_counts = ParseCountList(value, option);
        } else if (option == "--rounds") {
            options.rounds = static_cast<int>(ParseCount(value, option));
        } else if (option == "--validator-calls") {
            options.validator_calls = ParseCount(value, option);
        } else if (option == "--reference") {
            options.reference_dir = value;
        } else if (option == "--work") {
            options.work_dir = value;
        } else if (option == "--child-items") {
            options.child_items = ParseCount(value, option);
        } else if (option == "--child-output") {
            options.child_output_dir = value;
        } else {
            throw std::invalid_argument("unknown option " + std::string(option));
        }
    }
    return options;
}

}  // namespace bench
