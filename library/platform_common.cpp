// The part of the platform layer that the C library alone can do, the same
// on every system.
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "platform.h"

namespace corvella::platform {

namespace {

// What Windows-1252 puts at 0x80 to 0x9F, where Latin-1 has control codes;
// zero where the code page leaves the byte unassigned. From 0xA0 on, each
// byte is the character of the same number.
constexpr char16_t kWindows1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                           0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                           0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                           0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

char ToWindows1252(char32_t character) {
    if (character < 0x80 || (character >= 0xA0 && character <= 0xFF)) return static_cast<char>(character);
    const auto* end = std::end(kWindows1252High);
    const auto* found = std::find(std::begin(kWindows1252High), end, character);
    if (character > 0xFFFF || found == end) return '?';
    return static_cast<char>(0x80 + (found - std::begin(kWindows1252High)));
}

// The length of the well-formed UTF-8 sequence at text[at] and its
// character; length 0 when the bytes there are not UTF-8.
std::size_t DecodeUtf8(std::string_view text, std::size_t at, char32_t& character) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    const unsigned char lead = byte(0);
    std::size_t length;
    char32_t minimum;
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
    character = lead & (0xFF >> (length + 1));
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        character = (character << 6) | (byte(i) & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    if (character < minimum || (character >= 0xD800 && character <= 0xDFFF) || character > 0x10FFFF) return 0;
    return length;
}

}  // namespace

std::optional<std::string> Utf8ToWindows1252(std::string_view text) {
    std::string converted;
    converted.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        char32_t character = 0;
        const std::size_t length = DecodeUtf8(text, at, character);
        if (length == 0) return std::nullopt;
        converted += ToWindows1252(character);
        at += length;
    }
    return converted;
}

bool ReadWholeFile(const std::string& path, std::string& contents, std::uint64_t max_bytes) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return false;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    contents.clear();
    char buffer[1 << 16];
    bool ok = true;
    for (;;) {
        const std::size_t got = std::fread(buffer, 1, sizeof buffer, file);
        if (got > max_bytes - std::min<std::uint64_t>(contents.size(), max_bytes)) {
            ok = false;
            break;
        }
        contents.append(buffer, got);
        if (got < sizeof buffer) {
            ok = std::ferror(file) == 0;
            break;
        }
    }
    std::fclose(file);
    return ok;
}

}  // namespace corvella::platform
