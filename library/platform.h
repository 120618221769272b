// The few operating-system services the library needs: files, directories,
// the default message box and the regional decimal separator. Everything
// that differs between Windows and POSIX lives behind this header.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace corvella::platform {

// "\" on Windows, "/" elsewhere.
char PathSeparator();

bool DirectoryExists(const std::string& path);
// True for an existing entry that is not a directory.
bool FileExists(const std::string& path);
// Best effort; the caller does not learn whether it worked.
void RemoveFile(const std::string& path);

// Appends every line followed by CR LF, creating the file when missing.
// Opens and closes the file within the call. False when anything failed
// (lines written before the failure stay in the file).
bool AppendLines(const std::string& path, const std::vector<std::string>& lines);

// Reads a whole file. False when it cannot be opened or read (a directory,
// a missing file, an I/O error).
bool ReadWholeFile(const std::string& path, std::string& contents);

// What identifies one version of a file on disk: when any member changes,
// the file was rewritten or replaced.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modified_ns = 0;
    std::int64_t changed_ns = 0;
    bool operator==(const FileIdentity&) const = default;
};
// Empty when the path names no regular file.
std::optional<FileIdentity> IdentifyFile(const std::string& path);

// A modal box with the text and an OK button on Windows; a line on stderr
// elsewhere.
void ShowDefaultMessage(const std::string& text);

// The decimal separator of the user's regional settings, read once when the
// library is loaded.
char DecimalSeparator();

}  // namespace corvella::platform
