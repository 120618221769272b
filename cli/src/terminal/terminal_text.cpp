#include "terminal/terminal_text.h"

#include "text/input_limits.h"
#include "text_codec.h"

namespace corvella::cli {

namespace {

// A message longer than this is cut: no message of the program's own is,
// and a terminal is no place for megabytes of a cell.
constexpr std::size_t kMessageBytes = 8 * 1024;

void AppendEscaped(unsigned char byte, std::string& out) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    switch (byte) {
        case 0:
            out += "\\0";
            return;
        case '\n':
            out += "\\n";
            return;
        case '\r':
            out += "\\r";
            return;
        case '\t':
            out += "\\t";
            return;
        default:
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
    }
}

// text with its control characters escaped, but for the bytes keep_as_is
// lets through; `after_line_break` is called after each line break let
// through.
template <typename Keep, typename AfterLineBreak>
std::string Escaped(std::string_view text, Keep keep_as_is, AfterLineBreak after_line_break) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        const auto byte = static_cast<unsigned char>(text[at]);
        const bool control = byte < 0x20 || byte == 0x7F;
        if (control && keep_as_is(byte)) {
            out += static_cast<char>(byte);
            if (byte == '\n') after_line_break(text.substr(at + 1), out);
        } else if (control) {
            AppendEscaped(byte, out);
        } else if (byte == 0xC2 && at + 1 < text.size() && static_cast<unsigned char>(text[at + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[at + 1]) <= 0x9F) {
            // U+0080 to U+009F: the C1 controls, CSI among them.
            AppendEscaped(static_cast<unsigned char>(text[++at]), out);
        } else {
            out += static_cast<char>(byte);
        }
    }
    return out;
}

}  // namespace

std::string ForTerminal(std::string_view text) {
    bool cut = false;
    if (text.size() > kMessageBytes) {
        text = text.substr(0, corvella::text::WholeUtf8Prefix(text, kMessageBytes));
        cut = true;
    }
    std::string out = Escaped(
        text, [](unsigned char byte) { return byte == '\n' || byte == '\t'; },
        [](std::string_view rest, std::string& so_far) {
            // A later line is indented by two blanks at least: the program's
            // own continuations are already; outside text never starts at
            // the left edge, nor one blank from it.
            if (!rest.empty() && !rest.starts_with("  ")) so_far += "  ";
        });
    if (cut) out += "...";
    return out;
}

std::string OnOneLine(std::string_view text) {
    return Escaped(
        text, [](unsigned char) { return false; }, [](std::string_view, std::string&) {});
}

void PrintMessage(std::FILE* stream, std::string_view message) {
    const std::string line = "corvella: " + ForTerminal(message) + "\n";
    std::fwrite(line.data(), 1, line.size(), stream);
}

std::string Quoted(std::string_view value) {
    if (value.size() <= limits::kQuotedBytes) return std::string(value);
    return std::string(value.substr(0, corvella::text::WholeUtf8Prefix(value, limits::kQuotedBytes))) + "...";
}

}  // namespace corvella::cli
