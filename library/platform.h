// The few operating-system services the library needs: files, directories,
// the default message box and the regional decimal separator. Everything
// that differs between Windows and POSIX lives behind this header.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvella::platform {

// "\" on Windows, "/" elsewhere.
char PathSeparator();

bool DirectoryExists(const std::string& path);
// True for an existing entry that is not a directory.
bool FileExists(const std::string& path);
// True when anything but a directory stands at path: a file, a symbolic
// link (dangling or not, never followed), a FIFO.
bool EntryExists(const std::string& path);
// Removes what stands at path (a link itself, not its target). Best effort;
// the caller does not learn whether it worked.
void RemoveFile(const std::string& path);

// The path as the library's Windows-1252 messages show it. On POSIX systems
// names are UTF-8 bytes: a path that is well-formed UTF-8 is converted, each
// character Windows-1252 lacks becoming '?', so that a message is one
// encoding. On Windows, and for bytes that are not UTF-8, the path as given.
std::string PathForMessage(const std::string& path);

// The text converted from UTF-8 into Windows-1252 ('?' for what it lacks);
// empty when the text is not well-formed UTF-8.
std::optional<std::string> Utf8ToWindows1252(std::string_view text);

// A file of a directory found by its name without regard to ASCII case, as
// Windows finds it. The exact name wins, then the first match in byte order;
// `other_names` lists the further names that match (empty when one does).
struct FoundFile {
    std::string path;  // directory + the name used; directory + name when none
    std::vector<std::string> other_names;
};
FoundFile FindFileIgnoringCase(const std::string& directory_with_separator, std::string_view name);

// The directory as an absolute path, for a directory text that ends with
// the separator; relative forms are resolved against the current directory.
// As given when it is absolute already or cannot be resolved.
std::string AbsoluteDirectory(const std::string& directory_with_separator);

// How much an append checks of what stands at its path.
enum class AppendCheck {
    // Refuse anything but a regular file: a FIFO, a device, a folder.
    KindOfFile,
    // The path held a regular file at the last append: where the system's
    // writes refuse streams by themselves (FIFOs, sockets, terminals), no
    // call is spent on asking again. A folder is refused by the open either
    // way; a link is never followed.
    KnownRegularFile,
};

// Appends bytes at the end of a regular file, creating it when missing. The
// file ends up with all of them or exactly as it was: a short or failed
// write cuts it back to its former length. Never blocks on a FIFO or device,
// never follows a link. Opens and closes the file within the call.
bool AppendBytes(const std::string& path, std::string_view bytes,
                 AppendCheck check = AppendCheck::KindOfFile);

// An exclusive lock on a directory, held by this process until Release or
// the end of the process (a killed process frees it). Leaves nothing in the
// directory.
class FolderLock {
  public:
    enum class Outcome { Locked, InUse };
    FolderLock() = default;
    ~FolderLock() { Release(); }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    // InUse when another live session holds the directory. When the system
    // cannot lock it at all (no such support), the session goes on unlocked.
    Outcome Acquire(const std::string& directory);
    void Release() noexcept;

  private:
    std::intptr_t handle_ = -1;
};

// Reads a whole regular file of at most max_bytes. False when it cannot be
// opened or read (a directory, a missing file, an I/O error), is no regular
// file (a FIFO would block, a device never end) or is larger.
// The reference tables are a few MB, a returned file of a million items
// about 180 MB.
inline constexpr std::uint64_t kWholeFileBytes = std::uint64_t{256} << 20;
bool ReadWholeFile(const std::string& path, std::string& contents, std::uint64_t max_bytes = kWholeFileBytes);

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

// A task-modal box with the text and an OK button on Windows; a line on
// stderr elsewhere.
void ShowDefaultMessage(const std::string& text);

// The decimal separator of the user's regional settings, read once when the
// library is loaded.
char DecimalSeparator();

}  // namespace corvella::platform
