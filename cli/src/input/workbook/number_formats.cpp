#include <cstring>

#include "input/workbook/workbook_parts.h"

namespace corvella::cli {

Shown ShownBy(std::string_view code) {
    bool percent = false, date = false;
    for (std::size_t at = 0; at < code.size(); ++at) {
        const char c = code[at];
        if (c == '"') {  // a literal text
            at = code.find('"', at + 1);
            if (at == std::string_view::npos) break;
        } else if (c == '\\' || c == '_' || c == '*') {
            ++at;               // an escaped character, a space as wide as it, a fill
        } else if (c == '[') {  // a colour, a condition or a locale; [h] [mm] [ss] are elapsed time
            const std::size_t close = code.find(']', at);
            const std::string_view inside = code.substr(at + 1, close - at - 1);
            if (!inside.empty() && std::strchr("hHmMsS", inside[0]) != nullptr &&
                inside.find_first_not_of("hHmMsS") == std::string_view::npos)
                date = true;
            if (close == std::string_view::npos) break;
            at = close;
        } else if (c == '%') {
            percent = true;
        } else if (std::strchr("yYmMdDhHsS", c) != nullptr) {
            date = true;
        }
    }
    return date ? Shown::Date : percent ? Shown::Percent : Shown::Plain;
}

}  // namespace corvella::cli
