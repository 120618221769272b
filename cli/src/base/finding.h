// Something the program found in its input, with the place it found it:
// how a problem, a warning or a note travels from the reader that finds it
// to the one place that shows it (terminal/messages.h), as a line of text
// or, for a program, as data.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace corvella::cli {

struct Finding {
    Finding() = default;
    // A finding known only by its words: shown as they are.
    Finding(std::string words) : text(std::move(words)) {}  // NOLINT: implicit on purpose
    Finding(const char* words) : text(words) {}             // NOLINT
    Finding(std::string_view kind, std::string words) : code(kind), text(std::move(words)) {}

    // What kind of finding it is, stable from one version and language to
    // the next ("item", "company", ...; the list is in docs/cli.md). Empty:
    // the kind of the place that shows it.
    std::string code;
    std::string file;        // the input file, as given
    std::size_t line = 0;    // 1-based line of the file, or row of a sheet; 0: none
    std::size_t column = 0;  // 1-based column; 0: none
    std::string sheet;       // the workbook's sheet, when the file is a workbook
    std::string cell;        // and the cell there ("D7")
    std::string field;       // the item column or the company key concerned
    std::string text;        // what was found, in the user's language
    std::string shown;       // the whole line as a person reads it, place and all; empty: text

    const std::string& Shown() const { return shown.empty() ? text : shown; }
};

}  // namespace corvella::cli
