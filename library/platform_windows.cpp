// The platform layer on Windows: files through the Win32 API, the task-modal
// message box, the decimal separator of the user's regional settings.
#include <algorithm>
#include <cstdio>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "platform.h"

namespace corvella::platform {

namespace {

char ReadDecimalSeparator() {
    char buffer[8] = {};
    if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, buffer, sizeof buffer) > 1 &&
        buffer[1] == '\0') {
        return buffer[0];
    }
    return '.';
}

// Read when the library is loaded, as the regional settings are meant to be.
const char kDecimalSeparator = ReadDecimalSeparator();

}  // namespace

char DecimalSeparator() { return kDecimalSeparator; }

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

// The host's paths are in the ANSI code page already, as the messages are.
std::string PathForMessage(const std::string& path) { return path; }

// The file system itself ignores case in names.
FoundFile FindFileIgnoringCase(const std::string& directory, std::string_view name) {
    return {directory + std::string(name), {}};
}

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

// Windows checks the kind of file on every append: GetFileType costs no
// trip to the disk.
bool AppendBytes(const std::string& path, std::string_view bytes, AppendCheck) {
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

}  // namespace corvella::platform
