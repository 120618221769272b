// The platform layer on POSIX systems (Linux, and WebAssembly's in-memory
// file system under Emscripten): files through open/write/close, messages
// on stderr, the decimal separator of the environment's numeric locale.
#include <dirent.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif
#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform.h"
#include "reference_file.h"

namespace corvella::platform {

namespace {

// The locale that governs numbers for this process's environment, the way
// setlocale(LC_NUMERIC, "") would pick it, without touching the global locale.
const char* NumericLocaleName() {
    for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') return value;
    }
    return "C";
}

#ifdef __EMSCRIPTEN__

// In the browser the C library has no regional data; the JavaScript engine
// knows how the language writes 1.5 ("pt-BR": "1,5").
// (The body goes through the C preprocessor: plain operators only.)
EM_JS(int, LanguageDecimalSeparator, (const char* locale_name), {
    try {
        var tag = UTF8ToString(locale_name).split(".")[0].split("@")[0].split("_").join("-");
        if (tag == "C" || tag == "POSIX" || tag == "") return 46;
        var parts = new Intl.NumberFormat(tag).formatToParts(1.5);
        for (var i = 0; i < parts.length; i++) {
            var part = parts[i];
            if (part.type == "decimal" && part.value.length == 1 && part.value.charCodeAt(0) < 128)
                return part.value.charCodeAt(0);
        }
        return 46;
    } catch (error) {
        return 46;
    }
});

char ReadDecimalSeparator() { return static_cast<char>(LanguageDecimalSeparator(NumericLocaleName())); }

#else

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

// Names here are UTF-8 bytes, while the library's texts are Windows-1252.
std::string PathForMessage(const std::string& path) { return Utf8ToWindows1252(path).value_or(path); }

FoundFile FindFileIgnoringCase(const std::string& directory, std::string_view name) {
    std::vector<std::string> matches;
    if (DIR* listing = opendir(directory.c_str())) {
        while (const dirent* entry = readdir(listing)) {
            if (SameNameIgnoringCase(entry->d_name, name) && FileExists(directory + entry->d_name))
                matches.emplace_back(entry->d_name);
        }
        closedir(listing);
    }
    const std::size_t used = ChosenCaseMatch(matches, name);
    if (used == matches.size()) return {directory + std::string(name), {}};
    FoundFile found{directory + matches[used], {}};
    for (std::size_t i = 0; i < matches.size(); ++i)
        if (i != used) found.other_names.push_back(matches[i]);
    return found;
}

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

namespace {

bool CutBack(int file, off_t length) {
    int result;
    do {
        result = ftruncate(file, length);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

#if defined(__linux__) && !defined(__EMSCRIPTEN__) && defined(RWF_APPEND)

bool IsRegularFile(int file);

// False once the system has refused pwritev2 (a kernel older than 4.16, or a
// sandbox that filters the call): plain writes from then on. Changed only
// under the library's lock.
bool g_positioned_appends = true;

// Linux: each piece goes with pwritev2 and RWF_APPEND at offset 0. The data
// lands at the end as with write() on an O_APPEND file, but a positioned
// write is refused (ESPIPE) by a FIFO, a socket or a terminal: what is not a
// file on disk fails without a call of its own to find out.
ssize_t AppendPiece(int file, const char* data, std::size_t size) {
    if (g_positioned_appends) {
        iovec piece{const_cast<char*>(data), size};
        const ssize_t wrote = pwritev2(file, &piece, 1, 0, RWF_APPEND);
        if (wrote >= 0 || (errno != ENOSYS && errno != EOPNOTSUPP)) return wrote;
        g_positioned_appends = false;
        // This append may have skipped the check of the kind of file.
        if (!IsRegularFile(file)) {
            errno = ESPIPE;
            return -1;
        }
    }
    return write(file, data, size);
}
bool WritesRefuseStreams() { return g_positioned_appends; }

#else

// Elsewhere a plain write: the kind of file is then checked on every append.
ssize_t AppendPiece(int file, const char* data, std::size_t size) { return write(file, data, size); }
constexpr bool WritesRefuseStreams() { return false; }

#endif

// Writes every byte or fails; done tells how many went in.
bool WriteAll(int file, std::string_view bytes, std::size_t& done) {
    done = 0;
    while (done < bytes.size()) {
        const ssize_t wrote = AppendPiece(file, bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return false;
        done += static_cast<std::size_t>(wrote);
    }
    return true;
}

bool IsRegularFile(int file) {
    struct stat info {};
    return fstat(file, &info) == 0 && S_ISREG(info.st_mode);
}

// The file's length before an append of which `written` bytes went in:
// with the folder locked and the file opened for append, the length after
// it minus what was written.
std::optional<off_t> LengthBefore(int file, std::size_t written) {
    struct stat info {};
    if (fstat(file, &info) != 0 || info.st_size < static_cast<off_t>(written)) return std::nullopt;
    return info.st_size - static_cast<off_t>(written);
}

// After a close that reported a lost write: the append is cut off again
// when the file still ends with it, and left alone otherwise (the write
// may never have reached the file, and the lines before it are whole).
void RemoveAppendedTail(const std::string& path, std::string_view bytes) {
    const int file = open(path.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW);
    if (file < 0) return;
    struct stat info {};
    const auto size = static_cast<off_t>(bytes.size());
    if (fstat(file, &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= size) {
        std::string tail(bytes.size(), '\0');
        if (pread(file, tail.data(), tail.size(), info.st_size - size) == static_cast<ssize_t>(tail.size()) &&
            tail == bytes) {
            CutBack(file, info.st_size - size);
        }
    }
    close(file);
}

}  // namespace

// One open, one write and one close per append: every record reaches the
// file before its writer returns, at the least cost in system calls. The
// kind of file is checked with fstat when the caller asks for it (the first
// append to a file in a session, and the one after any failure) and where
// writes cannot refuse what is not a file on disk; the former length is
// read only when a write fell short and has to be cut back.
bool AppendBytes(const std::string& path, std::string_view bytes, AppendCheck check) {
    constexpr int kFlags = O_WRONLY | O_APPEND | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW;
    int file = open(path.c_str(), kFlags);
    // A file this append creates is removed again when nothing could be
    // written to it: "exactly as before" is "not there". It is a regular
    // file: no check needed.
    const bool created = file < 0 && errno == ENOENT;
    if (created) file = open(path.c_str(), kFlags | O_CREAT | O_EXCL, 0666);
    if (file < 0) return false;
    const bool check_kind = !created && (check == AppendCheck::KindOfFile || !WritesRefuseStreams());
    if (check_kind && !IsRegularFile(file)) {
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
    std::size_t done = 0;
    bool ok = WriteAll(file, bytes, done);
    if (!ok && done > 0) {
        // Cut back what did get in: the file holds whole lines only.
        if (const auto former = LengthBefore(file, done)) CutBack(file, *former);
    }
    if (close(file) != 0 && ok) {
        // A network file system may report a lost write only here.
        ok = false;
        RemoveAppendedTail(path, bytes);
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

}  // namespace corvella::platform
