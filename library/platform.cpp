#include "platform.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace corvella::platform {

namespace {

#if defined(_WIN32)

char ReadDecimalSeparator() {
    char buffer[8] = {};
    if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, buffer, sizeof buffer) > 1 &&
        buffer[1] == '\0') {
        return buffer[0];
    }
    return '.';
}

#else

// The locale that governs numbers for this process's environment, the way
// setlocale(LC_NUMERIC, "") would pick it, without touching the global locale.
const char* NumericLocaleName() {
    for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') return value;
    }
    return "C";
}

char ReadDecimalSeparator() {
    locale_t numeric = newlocale(LC_NUMERIC_MASK, NumericLocaleName(), static_cast<locale_t>(0));
    if (numeric == static_cast<locale_t>(0)) return '.';
    const char* radix = nl_langinfo_l(RADIXCHAR, numeric);
    char separator = '.';
    if (radix != nullptr && radix[0] != '\0' && radix[1] == '\0') separator = radix[0];
    freelocale(numeric);
    return separator;
}

#endif

// Read when the library is loaded, as the regional settings are meant to be.
const char kDecimalSeparator = ReadDecimalSeparator();

}  // namespace

char DecimalSeparator() { return kDecimalSeparator; }

#if defined(_WIN32)

char PathSeparator() { return '\\'; }

bool DirectoryExists(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool FileExists(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

bool EntryExists(const std::string& path) {
    // A symbolic link answers with its own attributes, not its target's.
    const DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

void RemoveFile(const std::string& path) { DeleteFileA(path.c_str()); }

std::string AbsoluteDirectory(const std::string& directory) {
    const bool drive_absolute =
        directory.size() >= 3 && directory[1] == ':' && (directory[2] == '\\' || directory[2] == '/');
    const bool unc = directory.size() >= 2 && (directory[0] == '\\' || directory[0] == '/') &&
                     (directory[1] == '\\' || directory[1] == '/');
    if (drive_absolute || unc) return directory;
    const DWORD needed = GetFullPathNameA(directory.c_str(), 0, nullptr, nullptr);
    if (needed == 0) return directory;
    std::string full(needed, '\0');
    const DWORD length = GetFullPathNameA(directory.c_str(), needed, full.data(), nullptr);
    if (length == 0 || length >= needed) return directory;
    full.resize(length);
    return full;
}

std::optional<FileIdentity> IdentifyFile(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool ok = GetFileInformationByHandle(file, &info) != 0 &&
                    (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
    CloseHandle(file);
    if (!ok) return std::nullopt;
    FileIdentity identity;
    identity.device = info.dwVolumeSerialNumber;
    identity.inode = (std::uint64_t{info.nFileIndexHigh} << 32) | info.nFileIndexLow;
    identity.size = (std::uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow;
    identity.modified_ns = static_cast<std::int64_t>(
        (std::uint64_t{info.ftLastWriteTime.dwHighDateTime} << 32) | info.ftLastWriteTime.dwLowDateTime);
    return identity;
}

// Task-modal, as the message boxes of the library always were meant to be:
// the host's windows stay disabled until the user answers, so no click can
// call the library again meanwhile.
void ShowDefaultMessage(const std::string& text) {
    MessageBoxA(nullptr, text.c_str(), "Corvella", MB_OK | MB_TASKMODAL);
}

#else

char PathSeparator() { return '/'; }

bool DirectoryExists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool FileExists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

bool EntryExists(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

void RemoveFile(const std::string& path) { unlink(path.c_str()); }

std::string AbsoluteDirectory(const std::string& directory) {
    if (!directory.empty() && directory.front() == '/') return directory;
    std::string current(256, '\0');
    while (getcwd(current.data(), current.size()) == nullptr) {
        if (errno != ERANGE) return directory;  // the current directory is gone
        current.resize(current.size() * 2);
    }
    current.resize(std::char_traits<char>::length(current.c_str()));
    if (current.empty() || current.back() != '/') current += '/';
    return current + directory;
}

std::optional<FileIdentity> IdentifyFile(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    constexpr std::int64_t kNanosPerSecond = 1'000'000'000;
    FileIdentity identity;
    identity.device = static_cast<std::uint64_t>(info.st_dev);
    identity.inode = static_cast<std::uint64_t>(info.st_ino);
    identity.size = static_cast<std::uint64_t>(info.st_size);
    identity.modified_ns = std::int64_t{info.st_mtim.tv_sec} * kNanosPerSecond + info.st_mtim.tv_nsec;
    identity.changed_ns = std::int64_t{info.st_ctim.tv_sec} * kNanosPerSecond + info.st_ctim.tv_nsec;
    return identity;
}

void ShowDefaultMessage(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

#endif

#if defined(_WIN32)

bool AppendBytes(const std::string& path, std::string_view bytes) {
    HANDLE file =
        CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    // A file this append creates is removed again when nothing could be
    // written to it: "exactly as before" is "not there".
    const bool created = GetLastError() != ERROR_ALREADY_EXISTS;
    LARGE_INTEGER former{};
    bool ok =
        GetFileType(file) == FILE_TYPE_DISK && SetFilePointerEx(file, LARGE_INTEGER{}, &former, FILE_END);
    std::size_t done = 0;
    while (ok && done < bytes.size()) {
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 30));
        DWORD wrote = 0;
        ok = WriteFile(file, bytes.data() + done, chunk, &wrote, nullptr) != 0 && wrote > 0;
        done += wrote;
    }
    if (!ok && done > 0) {
        // Cut back what did get in: the file holds whole lines only.
        SetFilePointerEx(file, former, nullptr, FILE_BEGIN);
        SetEndOfFile(file);
    }
    if (CloseHandle(file) == 0) ok = false;
    if (!ok && created) DeleteFileA(path.c_str());
    return ok;
}

FolderLock::Outcome FolderLock::Acquire(const std::string& directory) {
    Release();
    // Keyed by the directory's identity (volume and file index), so that every
    // spelling of its path, short names and links included, meets one lock.
    HANDLE folder = CreateFileA(directory.c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (folder == INVALID_HANDLE_VALUE) return Outcome::Locked;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool identified = GetFileInformationByHandle(folder, &info) != 0;
    CloseHandle(folder);
    if (!identified) return Outcome::Locked;
    char name[96];
    std::snprintf(name, sizeof name, "Local\\Corvella.FCI.%08lx.%08lx%08lx",
                  static_cast<unsigned long>(info.dwVolumeSerialNumber),
                  static_cast<unsigned long>(info.nFileIndexHigh),
                  static_cast<unsigned long>(info.nFileIndexLow));
    HANDLE mutex = CreateMutexA(nullptr, FALSE, name);
    if (mutex == nullptr) return Outcome::Locked;
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        return Outcome::InUse;
    }
    handle_ = reinterpret_cast<std::intptr_t>(mutex);
    return Outcome::Locked;
}

void FolderLock::Release() noexcept {
    if (handle_ == -1) return;
    CloseHandle(reinterpret_cast<HANDLE>(handle_));
    handle_ = -1;
}

#else

namespace {

bool WriteAll(int file, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = write(file, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return false;
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}

bool CutBack(int file, off_t length) {
    int result;
    do {
        result = ftruncate(file, length);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

}  // namespace

// One open, one write and one close per append: every record reaches the
// file before its writer returns, at the least cost in system calls. The
// former length comes from the fstat that also checks the kind of file.
bool AppendBytes(const std::string& path, std::string_view bytes) {
    constexpr int kFlags = O_WRONLY | O_APPEND | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    int file = open(path.c_str(), kFlags);
    // A file this append creates is removed again when nothing could be
    // written to it: "exactly as before" is "not there".
    const bool created = file < 0 && errno == ENOENT;
    if (created) file = open(path.c_str(), kFlags | O_CREAT | O_EXCL, 0666);
    if (file < 0) return false;
    struct stat info {};
    if (fstat(file, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(file);
        return false;
    }
#if defined(__EMSCRIPTEN__)
    // WebAssembly's in-memory file system opens at the start whatever the
    // flags: the end is sought explicitly.
    if (lseek(file, 0, SEEK_END) < 0) {
        close(file);
        return false;
    }
#endif
    bool ok = WriteAll(file, bytes);
    if (!ok) CutBack(file, info.st_size);
    if (close(file) != 0 && ok) {
        // A network file system may report a lost write only here.
        ok = false;
        if (truncate(path.c_str(), info.st_size) != 0) {
            // Nothing more can be done; the failure is reported all the same.
        }
    }
    if (!ok && created) unlink(path.c_str());
    return ok;
}

FolderLock::Outcome FolderLock::Acquire(const std::string& directory) {
    Release();
    const int folder = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return Outcome::Locked;
    int result;
    do {
        result = flock(folder, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        const bool in_use = errno == EWOULDBLOCK;
        close(folder);
        return in_use ? Outcome::InUse : Outcome::Locked;
    }
    handle_ = folder;
    return Outcome::Locked;
}

void FolderLock::Release() noexcept {
    if (handle_ == -1) return;
    close(static_cast<int>(handle_));  // closing the descriptor frees the lock
    handle_ = -1;
}

#endif

bool ReadWholeFile(const std::string& path, std::string& contents) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return false;
    contents.clear();
    char buffer[1 << 16];
    bool ok = true;
    for (;;) {
        const std::size_t got = std::fread(buffer, 1, sizeof buffer, file);
        contents.append(buffer, got);
        if (got < sizeof buffer) {
            ok = std::ferror(file) == 0;
            break;
        }
    }
    std::fclose(file);
    return ok;
}

}  // namespace corvella::platform
