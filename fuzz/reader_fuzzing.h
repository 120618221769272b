// What the fuzz targets of the readers of outside input share: a scratch
// file per process (the readers take paths, as the command line gives
// them), and the rule-breaking report.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace fuzzing {

[[noreturn]] inline void Broken(const std::string& rule) {
    std::fprintf(stderr, "reader rule broken: %s\n", rule.c_str());
    std::abort();
}

inline void Require(bool holds, const char* rule) {
    if (!holds) Broken(rule);
}

// A folder of this process's own under the temporary folder (TMPDIR: the
// CI script points it at a memory file system), made once.
inline const std::filesystem::path& ScratchFolder() {
    static const std::filesystem::path folder = [] {
        const std::filesystem::path made =
            std::filesystem::temp_directory_path() / ("corvella-fuzz-" + std::to_string(getpid()));
        std::filesystem::create_directories(made);
        std::atexit([] {
            std::error_code error;
            std::filesystem::remove_all(
                std::filesystem::temp_directory_path() / ("corvella-fuzz-" + std::to_string(getpid())),
                error);
        });
        return made;
    }();
    return folder;
}

// bytes written to the scratch file `name`, whose path is returned.
inline std::filesystem::path ScratchFile(const std::string& name, std::string_view bytes) {
    const std::filesystem::path file = ScratchFolder() / name;
    std::FILE* out = std::fopen(file.c_str(), "wb");
    if (out == nullptr) Broken("the scratch file cannot be written");
    if (!bytes.empty() && std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size())
        Broken("short write");
    std::fclose(out);
    return file;
}

// The well-formed UTF-8 rule of every text handed on: no byte that is no
// part of a character.
inline bool IsUtf8(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const auto byte = static_cast<unsigned char>(text[at]);
        std::size_t length = byte < 0x80         ? 1
                             : (byte >> 5) == 6  ? 2
                             : (byte >> 4) == 14 ? 3
                             : (byte >> 3) == 30 ? 4
                                                 : 0;
        if (length == 0 || at + length > text.size()) return false;
        for (std::size_t i = 1; i < length; ++i)
            if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return false;
        at += length;
    }
    return true;
}

}  // namespace fuzzing
