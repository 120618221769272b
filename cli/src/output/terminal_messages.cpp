#include "output/terminal_messages.h"

#include <cstdio>

#include "text/translation.h"

namespace corvella::cli {

void ShowWarning(const std::string& warning) {
    std::fprintf(stderr, "corvella: %s\n", Fill(Tr("warning: {1}"), {warning}).c_str());
}

void ShowNote(const std::string& note) {
    std::fprintf(stderr, "corvella: %s\n", Fill(Tr("note: {1}"), {note}).c_str());
}

}  // namespace corvella::cli
