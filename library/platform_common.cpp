// The part of the platform layer that the C library alone can do, the same
// on every system.
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "platform.h"
#include "text_codec.h"

namespace corvella::platform {

std::optional<std::string> Utf8ToWindows1252(std::string_view text) {
    std::string converted;
    converted.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        char32_t character = 0;
        const std::size_t length = corvella::text::DecodeUtf8(text, at, character);
        // Zero marks malformed input; going on would leave the position unmoved and loop forever.
        if (length == 0) return std::nullopt;
        converted += static_cast<char>(corvella::text::Windows1252Byte(character).value_or('?'));
        at += length;
    }
    return converted;
}

bool ReadWholeFile(const std::string& path, std::string& contents, std::uint64_t max_bytes) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) return false;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    // Cleared only once the file is open: earlier failures leave contents untouched, later ones
    // leave what was read so far.
    contents.clear();
    char buffer[1 << 16];
    bool ok = true;
    for (;;) {
        const std::size_t got = std::fread(buffer, 1, sizeof buffer, file);
        // Compared with the room left: with max_bytes 100000, a first 65536 bytes fit, then 34464
        // more but not 34465.
        if (got > max_bytes - std::min<std::uint64_t>(contents.size(), max_bytes)) {
            ok = false;
            break;
        }
        contents.append(buffer, got);
        // A short read means the end or an error, which ferror tells apart; a file of exactly
        // 65536 bytes takes a second, empty read.
        if (got < sizeof buffer) {
            ok = std::ferror(file) == 0;
            break;
        }
    }
    std::fclose(file);
    return ok;
}

}  // namespace corvella::platform
