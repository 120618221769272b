/*
 * Finds the root, the folder and the separator style of a path by scanning its text alone, without
 * touching the file system. Drive-letter and network forms are recognised by their first
 * characters, and DirectoryOf splits at either slash whatever the system.
 */
#include "program_paths.h"

namespace demo {

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool StartsWithDriveLetter(std::string_view path) {
    return path.size() >= 2 && path[1] == ':' && IsAsciiLetter(path[0]);
}

bool IsNetworkPath(std::string_view path) { return path.starts_with("\\\\"); }

// "\\server\share" of a network path (without a trailing separator).
std::string_view ServerAndShare(std::string_view path) {
    // The search starts past the two leading backslashes: in "\\srv\share\x" serverEnd is 5 and
    // shareEnd 11, which leaves "\\srv\share".
    const std::size_t serverEnd = path.find('\\', 2);
    if (serverEnd == std::string_view::npos || serverEnd == 2) return path;
    const std::size_t shareEnd = path.find('\\', serverEnd + 1);
    if (shareEnd == serverEnd + 1) return path;
    return path.substr(0, shareEnd);
}

}  // namespace

std::string DriveRootOf(std::string_view nativePath) {
    if (StartsWithDriveLetter(nativePath)) return std::string(nativePath.substr(0, 2)) + '\\';
    if (IsNetworkPath(nativePath)) return std::string(ServerAndShare(nativePath)) + '\\';
    return "/";
}

std::string DirectoryOf(std::string_view nativePath) {
    std::size_t end = nativePath.size();
    while (end > 0 && !IsSeparator(nativePath[end - 1])) --end;
    if (end == 0) return {};
    // For "C:\app\x.exe" end is 7 and the directory "C:\app"; for "C:\x.exe" end is 3 and the
    // directory "C:", a root.
    const std::string_view directory = nativePath.substr(0, end - 1);
    // A root keeps its separator: "C:" alone would mean the current
    // directory of drive C, and "" is no directory at all.
    const bool isRoot = directory.empty() || (directory.size() == 2 && StartsWithDriveLetter(directory));
    return std::string(isRoot ? nativePath.substr(0, end) : directory);
}

std::string WithTrailingSeparator(std::string_view folder) {
    if (!folder.empty() && IsSeparator(folder.back())) return std::string(folder);
    // A name without a drive or backslash, such as "bin", gets "/".
    const bool windowsForm =
        StartsWithDriveLetter(folder) || IsNetworkPath(folder) || folder.find('\\') != std::string_view::npos;
    return std::string(folder) + (windowsForm ? '\\' : '/');
}

}  // namespace demo
