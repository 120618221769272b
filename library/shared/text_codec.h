// Characters in the two encodings the project meets: UTF-8 (the command
// line's text, the FCI file's official encoding) and Windows-1252 (the
// library's own texts, every host text on Windows). One character at a
// time, for the library, the command line and the demo alike. Internal to
// this project; std only.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace corvella::text {

// What Windows-1252 puts at 0x80 to 0x9F, where Latin-1 has the C1
// controls; zero where the code page leaves the byte unassigned. From 0xA0
// on, each byte is the character of the same number.
inline constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       // 88-8F
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,  // 98-9F
};

// 0x81, 0x8D, 0x8F, 0x90 and 0x9D.
constexpr bool IsUnassignedInWindows1252(unsigned char byte) {
    return byte >= 0x80 && byte <= 0x9F && kWindows1252High[byte - 0x80] == 0;
}

// The character a byte stands for; an unassigned byte stands for the C1
// control of its number, as Windows' own conversion takes it.
constexpr char32_t Windows1252Character(unsigned char byte) {
    if (byte < 0x80 || byte > 0x9F || IsUnassignedInWindows1252(byte)) return byte;
    return kWindows1252High[byte - 0x80];
}

// The byte of a character, when the code page has one.
constexpr std::optional<unsigned char> Windows1252Byte(char32_t character) {
    if (character < 0x80 || (character >= 0xA0 && character <= 0xFF))
        return static_cast<unsigned char>(character);
    for (unsigned char at = 0; at < 32; ++at)
        if (kWindows1252High[at] != 0 && kWindows1252High[at] == character)
            return static_cast<unsigned char>(0x80 + at);
    return std::nullopt;
}

// The length of the well-formed UTF-8 sequence at text[at] and its
// character; length 0 when the bytes there are not UTF-8 (overlong forms,
// surrogates and values past U+10FFFF are not).
constexpr std::size_t DecodeUtf8(std::string_view text, std::size_t at, char32_t& character) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        character = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, minimum = 0x10000;
    } else {
        return 0;
    }
    if (at + length > text.size()) return 0;
    char32_t decoded = lead & (0xFF >> (length + 1));
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        decoded = (decoded << 6) | (byte(i) & 0x3F);
    }
    if (decoded < minimum || (decoded >= 0xD800 && decoded <= 0xDFFF) || decoded > 0x10FFFF) return 0;
    character = decoded;
    return length;
}

// The length of the well-formed UTF-8 sequence at text[at], 0 when none.
constexpr std::size_t Utf8SequenceLength(std::string_view text, std::size_t at) {
    char32_t character = 0;
    return DecodeUtf8(text, at, character);
}

// The length of the longest prefix of text, at most max_bytes long, that
// does not end inside a UTF-8 character (a byte that is no UTF-8 counts as
// a character of its own).
constexpr std::size_t WholeUtf8Prefix(std::string_view text, std::size_t max_bytes) {
    if (text.size() <= max_bytes) return text.size();
    std::size_t end = 0;
    while (end < text.size()) {
        std::size_t length = Utf8SequenceLength(text, end);
        if (length == 0) length = 1;
        if (end + length > max_bytes) break;
        end += length;
    }
    return end;
}

// Appends a character (a Unicode scalar value) to out as UTF-8.
inline void AppendUtf8(char32_t character, std::string& out) {
    const auto byte = [&out](char32_t value) { out += static_cast<char>(value); };
    if (character < 0x80) {
        byte(character);
    } else if (character < 0x800) {
        byte(0xC0 | (character >> 6));
        byte(0x80 | (character & 0x3F));
    } else if (character < 0x10000) {
        byte(0xE0 | (character >> 12));
        byte(0x80 | ((character >> 6) & 0x3F));
        byte(0x80 | (character & 0x3F));
    } else {
        byte(0xF0 | (character >> 18));
        byte(0x80 | ((character >> 12) & 0x3F));
        byte(0x80 | ((character >> 6) & 0x3F));
        byte(0x80 | (character & 0x3F));
    }
}

// Strict conversions, for text that must go across unchanged: the text
// converted, or the offset of the first byte that cannot be (a byte
// Windows-1252 leaves unassigned; bytes that are not UTF-8; a character
// that has no Windows-1252 byte).
inline std::variant<std::string, std::size_t> StrictWindows1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        const auto byte = static_cast<unsigned char>(bytes[at]);
        if (byte < 0x80) {
            out += static_cast<char>(byte);
            continue;
        }
        if (IsUnassignedInWindows1252(byte)) return at;
        AppendUtf8(Windows1252Character(byte), out);
    }
    return out;
}

inline std::variant<std::string, std::size_t> StrictUtf8ToWindows1252(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        if (static_cast<unsigned char>(text[at]) < 0x80) {
            out += text[at++];
            continue;
        }
        char32_t character = 0;
        const std::size_t length = DecodeUtf8(text, at, character);
        const auto byte = length == 0 ? std::nullopt : Windows1252Byte(character);
        if (!byte) return at;
        out += static_cast<char>(*byte);
        at += length;
    }
    return out;
}

}  // namespace corvella::text
