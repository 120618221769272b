// A file replaced whole or not at all: the new bytes are written beside it
// under a temporary name, put on the disk, and renamed over it. A reader,
// a crash or a full disk never finds it half written.
#pragma once

#include <filesystem>
#include <string_view>

#include "text/or_failure.h"

namespace corvella::cli {

OrFailure<bool> ReplaceFileWhole(const std::filesystem::path& file, std::string_view bytes);

}  // namespace corvella::cli
