// A text's lines, one at a time, for every reader of line-based files (the
// reference tables, the returned file, an FCI file, failures of several
// lines). Internal to this project; std only.
#pragma once

#include <string_view>

namespace corvella::text {

// Calls each(line, ended_by_lf) for every line of text, without its LF (a
// CR before it stays: callers differ in what it means). A text that ends
// with LF has no empty line after it.
template <typename EachLine>
void ForEachLine(std::string_view text, EachLine each) {
    while (!text.empty()) {
        const auto end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        each(line, end != std::string_view::npos);
    }
}

}  // namespace corvella::text
