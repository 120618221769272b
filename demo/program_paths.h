// The two directories that the window proposes when it is shown, taken from
// the program's own file path. Pure text functions, so that both the
// Windows forms (drive letters, server shares) and POSIX paths can be tested
// on any system.
#pragma once

#include <QString>

namespace demo {

// The drive part of a path followed by its separator: "C:\" for a drive
// letter, "\\server\share\" for a network path, "/" for a POSIX path (its
// only drive is the root directory).
QString DriveRootOf(const QString& nativePath);

// The directory of a file path without a trailing separator, except where
// the directory is a root ("C:\", "/"), which keeps it.
QString DirectoryOf(const QString& nativePath);

}  // namespace demo
