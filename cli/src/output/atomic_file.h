// Files replaced whole or not at all: the new bytes are written beside each
// under a temporary name, put on the disk, and renamed over it. A reader,
// a crash or a full disk never finds one half written. A file that is a
// symbolic link is replaced where the link points (a history shared through
// a link keeps being the one shared), never the link itself.
#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

#include "base/or_failure.h"

namespace corvella::cli {

struct FileReplacement {
    std::filesystem::path file;
    std::string_view bytes;
};

// Several files replaced together: every new file is written and put on the
// disk, and every old one kept aside, before any takes its place; should a
// rename still fail, the files already replaced get their old bytes back.
// On a failure nothing is changed. An interrupt while it works leaves no
// file of its own behind (it arms the interrupt cleanup: not for use while
// an output stage is prepared).
OrFailure<bool> ReplaceFilesTogether(const std::vector<FileReplacement>& files);

}  // namespace corvella::cli
