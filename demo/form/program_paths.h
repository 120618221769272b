// The two directories that the window proposes when it is shown, taken from
// the program's own file path. Pure text functions on UTF-8, so that both
// the Windows forms (drive letters, server shares) and POSIX paths can be
// tested on any system.
#pragma once

#include <string>
#include <string_view>

namespace demo {

// The drive part of a path followed by its separator: "C:\" for a drive
// letter, "\\server\share\" for a network path, "/" for a POSIX path (its
// only drive is the root directory).
std::string DriveRootOf(std::string_view nativePath);

// The directory of a file path without a trailing separator, except where
// the directory is a root ("C:\", "/"), which keeps it.
std::string DirectoryOf(std::string_view nativePath);

// A folder with one separator at its end, of the kind the folder already
// uses ("\" for a Windows form, "/" otherwise).
std::string WithTrailingSeparator(std::string_view folder);

}  // namespace demo
