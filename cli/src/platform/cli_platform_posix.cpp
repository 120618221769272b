/*
 * Implements the platform interface with POSIX calls. The cleanup paths and the saved signal mask
 * are process-wide globals, so one staging folder and one hold are kept at a time:
 * ArmInterruptCleanup fills the paths that CleanUpAndEnd reads inside a signal. The functions that
 * open files work on a descriptor first, then wrap it in a FILE* that the caller has to close.
 * System errors come back as a Failure, an empty result or a fallback value.
 */
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <memory>

#include "platform/cli_platform.h"

namespace corvella::cli::platform {

namespace fs = std::filesystem;

namespace {

// The staging paths as plain bytes, for the signal handler: unlink and
// rmdir are safe to call there, nothing else of the program is.
constexpr std::size_t kPathRoom = 4096;
constexpr std::size_t kFilesKept = 8;
char g_files[kFilesKept][kPathRoom];
std::size_t g_file_count = 0;
char g_folder[kPathRoom];
volatile sig_atomic_t g_armed = 0;
// Arming, disarming and holding all go through this list, so a signal added here is covered by all
// three.
constexpr int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
// A crash takes the staging folder away too. Under the sanitizers their own
// handlers report the fault instead.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kCleanUpOnCrash = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kCleanUpOnCrash = false;
#else
constexpr bool kCleanUpOnCrash = true;
#endif
#else
constexpr bool kCleanUpOnCrash = true;
#endif
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGABRT, SIGFPE, SIGILL};
// There is one slot: a second hold inside the first would overwrite the mask to go back to.
sigset_t g_mask_before_hold;

void CleanUpAndEnd(int signal_number) {
    if (g_armed) {
        // The files go first, because rmdir removes only an empty folder.
        for (std::size_t i = 0; i < g_file_count; ++i) unlink(g_files[i]);
        rmdir(g_folder);
    }
    ::signal(signal_number, SIG_DFL);
    // With the default action restored, the process ends by the same signal, so a shell still sees
    // an interrupt or a crash.
    raise(signal_number);
}

bool CopyPath(char* to, const fs::path& path) {
    const std::string text = path.string();
    if (text.size() + 1 > kPathRoom) return false;
    memcpy(to, text.c_str(), text.size() + 1);
    return true;
}

}  // namespace

std::string ArgumentText(const std::string& argument) { return argument; }

OrFailure<fs::path> MakeUniqueFolder(const fs::path& parent, std::string_view prefix) {
    // mkdtemp writes its random characters over the six X's, so pattern holds the real name
    // afterwards.
    std::string pattern = (parent / (std::string(prefix) + "XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) return Failure{strerror(errno)};
    return fs::path(pattern);
}

namespace {

OrFailure<bool> FlushToDisk(const fs::path& path, int flags) {
    // O_NOFOLLOW makes a link at the end of the path fail. For a folder, flags adds O_DIRECTORY.
    const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | flags);
    if (file < 0) return Failure{strerror(errno)};
    int result;
    do {
        // A signal can cut the wait short with EINTR, so the flush is asked for again.
        result = fsync(file);
    } while (result != 0 && errno == EINTR);
    // A file system that cannot flush a folder (EINVAL) keeps no more than
    // it says; that is no failure of this write.
    const int flush_error = result != 0 && !(errno == EINVAL && (flags & O_DIRECTORY) != 0) ? errno : 0;
    // flush_error is taken before this, since close may change errno.
    close(file);
    if (flush_error != 0) return Failure{strerror(flush_error)};
    return true;
}

}  // namespace

OrFailure<std::FILE*> CreateTempFile() {
    std::error_code error;
    const fs::path folder = fs::temp_directory_path(error);
    if (error) {
        // The folder the environment names, as the standard library looks.
        std::string named = "/tmp";
        // Used for the message alone: the failed call above returned no path to name.
        for (const char* variable : {"TMPDIR", "TMP", "TEMP", "TEMPDIR"}) {
            if (const char* value = std::getenv(variable); value != nullptr && *value != '\0') {
                named = value;
                break;
            }
        }
        return Failure{"no temporary folder " + named + ": " + error.message()};
    }
    std::string pattern = (folder / "corvella-XXXXXX").string();
    // mkstemp creates and opens the file in one step and does not open one that already exists.
    const int file = mkstemp(pattern.data());
    if (file < 0)
        return Failure{"cannot create a temporary file in " + folder.string() + ": " + strerror(errno)};
    unlink(pattern.c_str());  // nameless from now on: gone with the descriptor
    std::FILE* stream = fdopen(file, "w+b");
    if (stream == nullptr) {
        // Kept before close, which may set errno itself.
        const int failure = errno;
        close(file);
        return Failure{std::string("cannot use a temporary file: ") + strerror(failure)};
    }
    return stream;
}

OrFailure<bool> FlushFileToDisk(const fs::path& file) { return FlushToDisk(file, 0); }

std::FILE* CreateNewFile(const fs::path& file) {
    // O_EXCL with O_CREAT makes the check and the creation one step, so a name taken at the last
    // moment fails too. The umask narrows 0666.
    const int descriptor = open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (descriptor < 0) return nullptr;
    std::FILE* stream = fdopen(descriptor, "wb");
    // A failed fdopen leaves the descriptor open, so it is closed here.
    if (stream == nullptr) close(descriptor);
    return stream;
}

std::variant<std::FILE*, OpenProblem> OpenRegularFile(const fs::path& file) {
    // O_NONBLOCK lets the open of a FIFO return at once, before its kind is known. O_NOCTTY keeps
    // a terminal device from becoming the controlling terminal.
    const int descriptor = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (descriptor < 0) {
        if (errno == ENOENT || errno == ENOTDIR) return OpenProblem::Missing;
        return OpenProblem::Unreadable;
    }
    struct stat status {};
    // Asks about the descriptor, not the path, so the file examined is the one read later even if
    // another takes its name.
    const bool stated = fstat(descriptor, &status) == 0;
    if (!stated || !S_ISREG(status.st_mode)) {
        close(descriptor);
        if (!stated) return OpenProblem::Unreadable;
        return S_ISDIR(status.st_mode) ? OpenProblem::Folder : OpenProblem::NotRegular;
    }
    // A regular file: reads may block as usual from here on.
    fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK);
    std::FILE* stream = fdopen(descriptor, "rb");
    if (stream == nullptr) {
        close(descriptor);
        return OpenProblem::Unreadable;
    }
    return stream;
}

bool SeekFile(std::FILE* file, std::uint64_t offset, int whence) {
    // A larger value would not fit a signed 64-bit offset.
    if (offset > static_cast<std::uint64_t>(INT64_MAX)) return false;
    return fseeko(file, static_cast<off_t>(offset), whence) == 0;
}

std::optional<std::uint64_t> TellFile(std::FILE* file) {
    const off_t at = ftello(file);
    if (at < 0) return std::nullopt;
    return static_cast<std::uint64_t>(at);
}

OrFailure<bool> FlushFolderToDisk(const fs::path& folder) { return FlushToDisk(folder, O_DIRECTORY); }

bool ArmInterruptCleanup(const std::vector<fs::path>& files, const fs::path& folder) {
    if (files.size() > kFilesKept || !CopyPath(g_folder, folder)) return false;
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (!CopyPath(g_files[i], files[i])) return false;
    }
    g_file_count = files.size();
    // The paths are whole before the flag is set and the handlers go in last, so CleanUpAndEnd
    // does not meet a half-copied path.
    g_armed = 1;
    for (const int signal_number : kInterrupts) ::signal(signal_number, CleanUpAndEnd);
    if (kCleanUpOnCrash)
        for (const int signal_number : kFatalSignals) ::signal(signal_number, CleanUpAndEnd);
    return true;
}

void DisarmInterruptCleanup() {
    g_armed = 0;
    // Goes back to the default action, not to a handler that stood before arming.
    for (const int signal_number : kInterrupts) ::signal(signal_number, SIG_DFL);
    if (kCleanUpOnCrash)
        for (const int signal_number : kFatalSignals) ::signal(signal_number, SIG_DFL);
}

void HoldInterrupts() {
    sigset_t blocked;
    sigemptyset(&blocked);
    for (const int signal_number : kInterrupts) sigaddset(&blocked, signal_number);
    // The signals in kFatalSignals are not blocked, so a crash during a hold is still handled at
    // once.
    sigprocmask(SIG_BLOCK, &blocked, &g_mask_before_hold);
}

void ReleaseInterrupts() { sigprocmask(SIG_SETMASK, &g_mask_before_hold, nullptr); }

FolderHold::Outcome FolderHold::Acquire(const fs::path& folder) {
    // An earlier hold goes first: a second open of the same folder has a lock of its own, and
    // flock would report the folder as in use by this very process.
    Release();
    const int descriptor = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // handle_ is still -1 here, so a later Release has nothing to close.
    if (descriptor < 0) return Outcome::Held;
    int result;
    do {
        // LOCK_NB answers at once instead of waiting for the other holder.
        result = flock(descriptor, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result != 0) {
        // Read before close can change errno. Only EWOULDBLOCK means another holder; any other
        // error is taken as a system that cannot lock the folder.
        const bool in_use = errno == EWOULDBLOCK;
        close(descriptor);
        return in_use ? Outcome::InUse : Outcome::Held;
    }
    handle_ = descriptor;
    return Outcome::Held;
}

void FolderHold::Release() noexcept {
    if (handle_ == -1) return;
    close(static_cast<int>(handle_));  // closing the descriptor frees the lock
    handle_ = -1;
}

int RedirectStandardError(std::FILE* to) {
    // Text still buffered belongs to the real stream, so it goes out before the switch.
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    if (saved < 0) return -1;
    if (dup2(fileno(to), STDERR_FILENO) < 0) {
        // Closed on failure, so a caller that gets -1 has nothing to restore.
        close(saved);
        return -1;
    }
    return saved;
}

void RestoreStandardError(int saved) {
    // Flushed while stderr still leads to the file; otherwise the last captured text would come
    // out on the real stream.
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
}

bool IsTerminal(std::FILE* stream) { return isatty(fileno(stream)) != 0; }

void UseUtf8Terminal() {}

std::string UserLanguage() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        // An empty variable counts as unset: an empty LC_ALL and LC_MESSAGES with LANG=pt_BR.UTF-8
        // give pt_BR.UTF-8.
        if (value != nullptr && *value != '\0') return value;
    }
    return "C";
}

fs::path SharedDataFolder() {
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (error) return "/usr/share";
    // Drops the program's name, then its folder: /opt/corvella/bin/corvella gives
    // /opt/corvella/share.
    return program.parent_path().parent_path() / "share";
}

fs::path CatalogFolder() { return SharedDataFolder() / "locale"; }

int TerminalColumns(std::FILE* stream) {
    winsize size{};
    // A reported width of 0 is treated as unknown and falls to 80, like a failed call.
    if (ioctl(fileno(stream), TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return 80;
}

}  // namespace corvella::cli::platform
