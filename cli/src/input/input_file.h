// Reading a whole input file as UTF-8 text, with a message fit for a person
// when that fails.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "base/or_failure.h"
#include "text/text_encoding.h"

namespace corvella::cli {

// The file's bytes, or why they cannot be read (not a regular file, larger
// than max_bytes).
OrFailure<std::string> ReadFileBytes(const std::filesystem::path& file, std::uintmax_t max_bytes);

// At most count bytes from the file's start (what its kind is told by), or
// why the file cannot be read (not a regular file among the reasons).
OrFailure<std::string> FirstBytes(const std::filesystem::path& file, std::size_t count);

struct TextFile {
    std::string text;     // UTF-8, NFC
    std::string warning;  // "FILE: ..." when a forced encoding was overruled (as TextStream)
};

// The file as UTF-8 text, its encoding detected unless forced, or
// "FILE: line L, character C: ..." / "FILE: ...". A spreadsheet workbook
// (.xlsx, .ods, .xls) is refused with the advice to save it as CSV.
// A file larger than max_bytes is refused.
OrFailure<TextFile> ReadTextFile(const std::filesystem::path& file, std::optional<Encoding> forced,
                                 std::uintmax_t max_bytes);

}  // namespace corvella::cli
