// Input files opened as the readers need them: regular files only, never a
// FIFO or a device that would block or never end, with a message fit for a
// person when that fails.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>

#include "base/or_failure.h"

namespace corvella::cli {

// The file open for reading, or why not ("FILE: is a folder", "FILE: is not
// a regular file (a pipe or a device)...").
OrFailure<std::FILE*> OpenInput(const std::filesystem::path& file);

// The same, checked and closed again: for readers that open the file
// themselves (the ZIP reader).
OrFailure<bool> CheckInput(const std::filesystem::path& file);

// The failure for a file read whole that is larger than limit bytes.
Failure TooLarge(const std::filesystem::path& file, std::uintmax_t limit);

}  // namespace corvella::cli
