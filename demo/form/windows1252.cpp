#include "windows1252.h"

#include "text_codec.h"

namespace demo {

namespace {

// An unassigned byte's C1 control goes back to that byte, as Windows' own
// conversion does; a character the code page lacks is "?".
char EncodeCharacter(char32_t character) {
    if (const auto byte = corvella::text::Windows1252Byte(character)) return static_cast<char>(*byte);
    const bool unassigned =
        character < 0x100 && corvella::text::IsUnassignedInWindows1252(static_cast<unsigned char>(character));
    return unassigned ? static_cast<char>(character) : '?';
}

}  // namespace

std::string Utf8ToWindows1252(std::string_view text) {
    std::string bytes;
    bytes.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        char32_t character = 0;
        const std::size_t length = corvella::text::DecodeUtf8(text, at, character);
        bytes.push_back(length == 0 ? '?' : EncodeCharacter(character));
        at += length == 0 ? 1 : length;
    }
    return bytes;
}

std::string Windows1252ToUtf8(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size() + bytes.size() / 8);
    for (const char byte : bytes) {
        corvella::text::AppendUtf8(corvella::text::Windows1252Character(static_cast<unsigned char>(byte)),
                                   text);
    }
    return text;
}

}  // namespace demo
