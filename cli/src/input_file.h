// Reading a whole input file as UTF-8 text, with a message fit for a person
// when that fails.
#pragma once

#include <filesystem>
#include <string>

#include "or_failure.h"
#include "text_encoding.h"

namespace corvella::cli {

// The file's bytes, or why they cannot be read.
OrFailure<std::string> ReadFileBytes(const std::filesystem::path& file);

// The file as UTF-8 text, or "FILE: line L, character C: ..." / "FILE: ...".
OrFailure<std::string> ReadTextFile(const std::filesystem::path& file, Encoding encoding);

}  // namespace corvella::cli
