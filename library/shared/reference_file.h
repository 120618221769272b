// The format of the reference tables (cfop.res, municipio.res, ncm.res,
// pais.res): lines end at LF, a carriage return is never part of a line's
// text, character 26 (Ctrl-Z) ends the file, and the first line is a
// header. Internal to this project: the library reads its keys this way,
// the command line its hints and municipality names.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "text_lines.h"

namespace corvella {

// Calls each(line) for every data line of a reference file's contents, in
// order, without its LF; carriage returns are left in for the caller, who
// takes what it needs of the line (the library: the key's first characters).
template <typename EachLine>
void ForEachReferenceLine(std::string_view contents, EachLine each) {
    if (const std::size_t end = contents.find('\x1A'); end != std::string_view::npos) {
        contents = contents.substr(0, end);
    }
    bool header = true;
    text::ForEachLine(contents, [&](std::string_view line, bool) {
        if (header) {
            header = false;
            return;
        }
        each(line);
    });
}

// The line without its carriage returns' effect at the end: the text before
// a trailing CR.
constexpr std::string_view WithoutTrailingCarriageReturn(std::string_view line) {
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

// A table's file is found by its name without regard to ASCII case
// ("CFOP.res" is cfop.res), where the file system tells case apart.
constexpr bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

// Of the names in a folder that match name in that way, the one read: name
// itself when it is there, else the first in byte order. matches is sorted
// in place; the answer is its index, or matches.size() when there is none.
inline std::size_t ChosenCaseMatch(std::vector<std::string>& matches, std::string_view name) {
    std::sort(matches.begin(), matches.end());
    const auto exact = std::find(matches.begin(), matches.end(), name);
    if (exact != matches.end()) return static_cast<std::size_t>(exact - matches.begin());
    return matches.empty() ? matches.size() : 0;
}

}  // namespace corvella
