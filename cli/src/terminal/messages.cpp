/*
 * Builds the program's messages and writes them out, as translated text for a person or as one
 * JSON object a line for a program. Show, ShowFollowing and ShowProgressLine each look at the
 * shared g_format and pick the form; the text form escapes control characters through the terminal
 * text functions, the JSON form through AppendJsonString. Either way outside text cannot break a
 * JSON line in two. JsonMessage itself ignores g_format and only returns the object.
 */
#include "terminal/messages.h"

#include <cstdio>

#include "language/translation.h"
#include "terminal/terminal_text.h"
#include "text_codec.h"

namespace corvella::cli {

namespace {

// Read anew at each message, so a change holds from the next one on.
MessageFormat g_format = MessageFormat::Text;

// The longest text a JSON message carries: as long as a terminal's line.
constexpr std::size_t kJsonTextBytes = 8 * 1024;

// Each level's name for a program and its tag for a person ("error: {1}",
// translated when shown), in the order of Level.
struct LevelWords {
    const char* name;
    const char* pattern;
};
constexpr LevelWords kLevels[] = {
    {"error", TrLater("error: {1}")},
    {"warning", TrLater("warning: {1}")},
    {"note", TrLater("note: {1}")},
    {"library", TrLater("library: {1}")},
};

// The level's value is the index, so a new Level needs its row at the same position in kLevels.
const LevelWords& WordsOf(Level level) { return kLevels[static_cast<std::size_t>(level)]; }

// text as a JSON string: quotes, backslashes and control characters
// escaped, and every byte that is not UTF-8 read as U+FFFD.
void AppendJsonString(std::string_view text, std::string& out) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        if (byte >= 0x80) {
            const std::size_t length = corvella::text::Utf8SequenceLength(text, at);
            if (length == 0) {
                // Only one byte is replaced before decoding goes on, so a bad byte does not
                // swallow the valid text after it: "a", 0xFF, "b" becomes a, U+FFFD, b.
                out += "\xEF\xBF\xBD";
                ++at;
            } else {
                out.append(text.substr(at, length));
                at += length;
            }
            continue;
        }
        ++at;
        if (byte == '"' || byte == '\\') {
            out += '\\';
            out += static_cast<char>(byte);
        } else if (byte == '\n') {
            out += "\\n";
        } else if (byte == '\t') {
            out += "\\t";
        } else if (byte < 0x20 || byte == 0x7F) {
            out += "\\u00";
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        } else {
            out += static_cast<char>(byte);
        }
    }
    out += '"';
}

// The comma comes first, so out must already hold a member. The name is written without escaping
// and has to be a plain word.
void AppendMember(std::string_view name, std::string_view value, std::string& out) {
    if (value.empty()) return;
    out += ",\"";
    out += name;
    out += "\":";
    AppendJsonString(value, out);
}

void AppendMember(std::string_view name, std::size_t value, std::string& out) {
    // Zero stands for a place that is not known, and the member is left out.
    if (value == 0) return;
    out += ",\"";
    out += name;
    out += "\":";
    out += std::to_string(value);
}

void Print(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
}

}  // namespace

void SetMessageFormat(MessageFormat format) { g_format = format; }

MessageFormat CurrentMessageFormat() { return g_format; }

std::string JsonMessage(Level level, const Finding& finding, std::string_view default_code) {
    std::string out = "{\"level\":\"";
    out += WordsOf(level).name;
    out += '"';
    AppendMember("code", finding.code.empty() ? default_code : std::string_view(finding.code), out);
    AppendMember("file", finding.file, out);
    AppendMember("line", finding.line, out);
    AppendMember("column", finding.column, out);
    AppendMember("sheet", finding.sheet, out);
    AppendMember("cell", finding.cell, out);
    AppendMember("field", finding.field, out);
    const auto cut = [](std::string_view text) {
        // The cut is made before escaping, so the written string can be longer than the limit:
        // 8192 quotes become 16384 bytes. Unlike the terminal form, it adds no "..." to mark the
        // cut.
        return text.substr(0, corvella::text::WholeUtf8Prefix(text, kJsonTextBytes));
    };
    // Written even when empty, unlike the members above.
    out += ",\"text\":";
    AppendJsonString(cut(finding.Shown()), out);
    if (!finding.shown.empty() && finding.shown != finding.text) {
        out += ",\"detail\":";
        AppendJsonString(cut(finding.text), out);
    }
    out += '}';
    return out;
}

void ShowProgressLine(std::FILE* stream, std::string_view label, int percent) {
    if (g_format == MessageFormat::Json) {
        std::string out = "{\"level\":\"progress\",\"code\":\"progress\",\"text\":";
        AppendJsonString(label, out);
        out += ",\"percent\":" + std::to_string(percent) + "}\n";
        std::fputs(out.c_str(), stream);
    } else {
        std::fprintf(stream, "%s %d%%\n", OnOneLine(label).c_str(), percent);
    }
    // A pipe is usually buffered in blocks, so without the flush the reading program would get the
    // steps late and in bunches.
    std::fflush(stream);
}

void Show(Level level, const Finding& finding, std::string_view default_code) {
    if (g_format == MessageFormat::Json) {
        Print(JsonMessage(level, finding, default_code));
    } else {
        // The pattern is translated here, at the time of showing, and PrintMessage puts "corvella:
        // " before the result.
        PrintMessage(stderr, Fill(Tr(WordsOf(level).pattern), {finding.Shown()}));
    }
}

void ShowFollowing(Level level, std::string_view code, const std::string& text) {
    if (g_format == MessageFormat::Json) {
        Print(JsonMessage(level, Finding(code, text), code));
    } else {
        PrintMessage(stderr, text);
    }
}

}  // namespace corvella::cli
