/*
 * Serves the command line program on Windows through Win32 calls and the C runtime. Text changes
 * encoding by way of UTF-16, and file functions turn Win32 handles into C streams that the caller
 * then owns. Interrupt cleanup shares one list of files, one folder and one flag under a mutex:
 * arming fills them, the console handler uses them up, disarming clears the flag, and a hold keeps
 * the handler waiting meanwhile. The descriptor saved when standard error is redirected has to go
 * back to the restoring function, which closes it.
 */
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cwchar>
#include <mutex>
#include <random>

#include "platform/cli_platform.h"

namespace corvella::cli::platform {

namespace fs = std::filesystem;

namespace {

// Converts in two passes: the first call only measures, the second fills a string of exactly that
// size. With MB_ERR_INVALID_CHARS in flags malformed input yields nothing; with 0 the system
// substitutes a character instead.
std::optional<std::wstring> ToWide(std::string_view text, UINT code_page, DWORD flags) {
    // MultiByteToWideChar rejects a length of 0, so empty text has to be answered before the call.
    if (text.empty()) return std::wstring();
    const int size = static_cast<int>(text.size());
    const int wide_size = MultiByteToWideChar(code_page, flags, text.data(), size, nullptr, 0);
    if (wide_size <= 0) return std::nullopt;
    std::wstring wide(static_cast<std::size_t>(wide_size), L'\0');
    MultiByteToWideChar(code_page, flags, text.data(), size, wide.data(), wide_size);
    return wide;
}

// wide in the code page; nothing when a character has no form there.
std::optional<std::string> FromWide(std::wstring_view wide, UINT code_page) {
    if (wide.empty()) return std::string();
    const int size = static_cast<int>(wide.size());
    BOOL defaulted = FALSE;
    // For CP_UTF8 the system refuses a pointer to the "default character used" flag, so there
    // WC_ERR_INVALID_CHARS reports an unpaired surrogate instead. Other code pages report a
    // missing character through defaulted, and WC_NO_BEST_FIT_CHARS stops a lookalike from passing
    // as a match.
    BOOL* defaulted_out = code_page == CP_UTF8 ? nullptr : &defaulted;
    const DWORD flags = code_page == CP_UTF8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
    const int bytes =
        WideCharToMultiByte(code_page, flags, wide.data(), size, nullptr, 0, nullptr, defaulted_out);
    if (bytes <= 0 || defaulted) return std::nullopt;
    std::string out(static_cast<std::size_t>(bytes), '\0');
    WideCharToMultiByte(code_page, flags, wide.data(), size, out.data(), bytes, nullptr, nullptr);
    return out;
}

// The interrupt cleanup: Windows calls the handler on a thread of its own,
// so a mutex keeps it and the moving of files apart. The handler is
// registered once and stays: registering takes the console's lock, which
// the handler's thread may hold while it waits for the mutex.
std::recursive_mutex g_cleanup_mutex;
std::vector<std::wstring> g_files;
std::wstring g_folder;
// g_files and g_folder count only while this is true; disarming leaves their old contents in
// place.
bool g_armed = false;
// Owns the mutex between HoldInterrupts and ReleaseInterrupts. The mutex is recursive so that the
// holding thread can still arm and disarm.
std::unique_lock<std::recursive_mutex> g_hold;
std::once_flag g_handler_registered;

BOOL WINAPI CleanUpOnInterrupt(DWORD) {
    std::lock_guard<std::recursive_mutex> lock(g_cleanup_mutex);
    if (g_armed) {
        // Files go first because RemoveDirectoryW removes only an empty folder. Clearing g_armed
        // afterwards leaves a second interrupt nothing to do.
        for (const std::wstring& file : g_files) DeleteFileW(file.c_str());
        RemoveDirectoryW(g_folder.c_str());
        g_armed = false;
    }
    return FALSE;  // and the default handler ends the program
}

}  // namespace

// Reads the argument in the system's ANSI code page and returns it as UTF-8: under Windows-1252
// the byte E9 becomes C3 A9. If either conversion fails, the argument comes back unchanged.
std::string ArgumentText(const std::string& argument) {
    const auto wide = ToWide(argument, CP_ACP, 0);
    if (!wide) return argument;
    return FromWide(*wide, CP_UTF8).value_or(argument);
}

// Goes from UTF-8 to UTF-16, normalises there and converts back. Composed "ã" is one UTF-16 unit
// and two UTF-8 bytes; decomposed it is "a" plus a combining tilde, two units and three bytes.
// Malformed UTF-8 gives nothing.
std::optional<std::string> Normalise(std::string_view utf8, NormalForm form) {
    const auto wide = ToWide(utf8, CP_UTF8, MB_ERR_INVALID_CHARS);
    if (!wide) return std::nullopt;
    if (wide->empty()) return std::string();
    const NORM_FORM norm = form == NormalForm::Composed ? NormalizationC : NormalizationD;
    const int size = static_cast<int>(wide->size());
    // Without a buffer NormalizeString returns only an estimate, which can prove too small, hence
    // the bounded retries below.
    int room = NormalizeString(norm, wide->data(), size, nullptr, 0);
    for (int attempt = 0; attempt < 4 && room > 0; ++attempt) {
        std::wstring normal(static_cast<std::size_t>(room), L'\0');
        const int got = NormalizeString(norm, wide->data(), size, normal.data(), room);
        if (got > 0) {
            // The estimate may also be too large; the unused tail would otherwise end up in the
            // result as null characters.
            normal.resize(static_cast<std::size_t>(got));
            return FromWide(normal, CP_UTF8);
        }
        if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return std::nullopt;
        room = -got;  // the estimate it gives on a second try
        // When no usable estimate came back, doubling the buffer still makes the next attempt
        // differ from this one.
        if (room <= 0) room = static_cast<int>(normal.size()) * 2;
    }
    return std::nullopt;
}

OrFailure<fs::path> MakeUniqueFolder(const fs::path& parent, std::string_view prefix) {
    constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::random_device seed;
    std::mt19937 random(seed());
    // The bounds are inclusive and sizeof counts the terminating null: 36 letters and digits give
    // 37, so the last index is 35.
    std::uniform_int_distribution<std::size_t> pick(0, sizeof kLetters - 2);
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name(prefix);
        for (int i = 0; i < 6; ++i) name += kLetters[pick(random)];
        const fs::path folder = parent / name;
        // Creating the folder is itself the test for a free name, so two programs cannot both get
        // the same one. Only a name already taken is worth another try; other errors end the loop.
        if (CreateDirectoryW(folder.c_str(), nullptr)) return folder;
        if (GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    std::error_code error(static_cast<int>(GetLastError()), std::system_category());
    return Failure{error.message()};
}

OrFailure<std::FILE*> CreateTempFile() {
    std::error_code error;
    const fs::path folder = fs::temp_directory_path(error);
    if (error) return Failure{"no temporary folder (TMP, TEMP): " + error.message()};
    wchar_t name[MAX_PATH];
    // With 0 as its number GetTempFileNameW picks a free name and creates an empty file under it.
    // CREATE_ALWAYS below therefore opens a file that exists, and a failure there has to delete
    // it.
    if (GetTempFileNameW(folder.c_str(), L"cvl", 0, name) == 0) {
        return Failure{"cannot create a temporary file in " + folder.string() + ": " +
                       std::error_code(static_cast<int>(GetLastError()), std::system_category()).message()};
    }
    // Deleted by the system when the last handle closes, also when the
    // program is killed.
    HANDLE handle = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        // Read before DeleteFileW, which can overwrite the thread's last error.
        const DWORD failure = GetLastError();
        DeleteFileW(name);
        return Failure{"cannot create a temporary file: " +
                       std::error_code(static_cast<int>(failure), std::system_category()).message()};
    }
    // From here the descriptor owns the handle, and after _fdopen the stream owns the descriptor.
    // A failure closes just the outermost owner reached, since closing that one closes what it
    // wraps.
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), 0);
    std::FILE* stream = descriptor < 0 ? nullptr : _fdopen(descriptor, "w+b");
    if (stream == nullptr) {
        if (descriptor >= 0) {
            _close(descriptor);
        } else {
            CloseHandle(handle);
        }
        return Failure{"cannot use a temporary file"};
    }
    return stream;
}

OrFailure<bool> FlushFileToDisk(const fs::path& file) {
    // FlushFileBuffers needs a handle with write access, even though nothing is written here. The
    // sharing flags admit other handles that read or write the file.
    HANDLE handle = CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    bool flushed = handle != INVALID_HANDLE_VALUE && FlushFileBuffers(handle) != 0;
    // Taken before CloseHandle, which could replace the error that is to be reported.
    const DWORD error = flushed ? 0 : GetLastError();
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    if (flushed) return true;
    return Failure{std::error_code(static_cast<int>(error), std::system_category()).message()};
}

// CREATE_NEW makes the existence check and the creation one step, so an existing file is never
// truncated: the result is then null. With no sharing allowed, nobody else can open the file until
// the caller closes the stream.
std::FILE* CreateNewFile(const fs::path& file) {
    HANDLE handle =
        CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), 0);
    if (descriptor < 0) {
        CloseHandle(handle);
        return nullptr;
    }
    std::FILE* stream = _fdopen(descriptor, "wb");
    if (stream == nullptr) _close(descriptor);
    return stream;
}

bool SeekFile(std::FILE* file, std::uint64_t offset, int whence) {
    // A larger offset would turn negative in the cast: 2^63 would become the lowest 64-bit value.
    if (offset > static_cast<std::uint64_t>(INT64_MAX)) return false;
    return _fseeki64(file, static_cast<__int64>(offset), whence) == 0;
}

std::optional<std::uint64_t> TellFile(std::FILE* file) {
    const __int64 at = _ftelli64(file);
    if (at < 0) return std::nullopt;
    return static_cast<std::uint64_t>(at);
}

std::variant<std::FILE*, OpenProblem> OpenRegularFile(const fs::path& file) {
    std::error_code error;
    // Tested first because opening a folder as a file simply fails, and it would then be reported
    // as Unreadable.
    if (fs::is_directory(file, error)) return OpenProblem::Folder;
    std::FILE* stream = _wfopen(file.c_str(), L"rb");
    if (stream == nullptr) {
        if (!fs::exists(file, error)) return OpenProblem::Missing;
        return OpenProblem::Unreadable;
    }
    // A pipe or a device (NUL, CON) is no file to read an input from.
    if (GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)))) != FILE_TYPE_DISK) {
        std::fclose(stream);
        return OpenProblem::NotRegular;
    }
    return stream;
}

// NTFS journals its folder entries: a rename is whole after a power cut.
OrFailure<bool> FlushFolderToDisk(const fs::path&) { return true; }

bool ArmInterruptCleanup(const std::vector<fs::path>& files, const fs::path& folder) {
    // Comes before taking the mutex, in keeping with the lock order explained at g_cleanup_mutex.
    std::call_once(g_handler_registered, [] { SetConsoleCtrlHandler(CleanUpOnInterrupt, TRUE); });
    std::lock_guard<std::recursive_mutex> lock(g_cleanup_mutex);
    g_files.clear();
    for (const fs::path& file : files) g_files.push_back(file.wstring());
    g_folder = folder.wstring();
    g_armed = true;
    return true;
}

// Disarmed, the handler does nothing and Windows' default ends the program.
void DisarmInterruptCleanup() {
    std::lock_guard<std::recursive_mutex> lock(g_cleanup_mutex);
    g_armed = false;
}

// An interrupt that arrives now waits in the handler until the release, then cleans up if still
// armed. The release must come from the same thread, which owns the mutex. A repeated call locks
// again before the assignment drops the earlier lock, so one release is enough.
void HoldInterrupts() { g_hold = std::unique_lock<std::recursive_mutex>(g_cleanup_mutex); }

void ReleaseInterrupts() { g_hold = std::unique_lock<std::recursive_mutex>(); }

FolderHold::Outcome FolderHold::Acquire(const fs::path& folder) {
    // Without this, acquiring the same folder twice through one object would meet its own mutex
    // and answer InUse.
    Release();
    // Keyed by the folder's identity (volume and file index), so that every
    // spelling of its path meets one hold.
    HANDLE handle = CreateFileW(folder.c_str(), FILE_READ_ATTRIBUTES,
                                FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return Outcome::Held;
    BY_HANDLE_FILE_INFORMATION info{};
    const bool identified = GetFileInformationByHandle(handle, &info) != 0;
    CloseHandle(handle);
    if (!identified) return Outcome::Held;
    wchar_t name[96];
    std::swprintf(name, sizeof name / sizeof name[0], L"Local\\Corvella.Output.%08lx.%08lx%08lx",
                  static_cast<unsigned long>(info.dwVolumeSerialNumber),
                  static_cast<unsigned long>(info.nFileIndexHigh),
                  static_cast<unsigned long>(info.nFileIndexLow));
    // The mutex is never waited on: the existence of its name is the hold. The system closes the
    // handle when the process ends, however it ends, and the name goes with the last handle.
    HANDLE mutex = CreateMutexW(nullptr, FALSE, name);
    if (mutex == nullptr) return Outcome::Held;
    // CreateMutexW also succeeds when the name exists, so the last error must be read at once. The
    // extra handle is closed because it would keep the name alive after the real holder lets go.
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);
        return Outcome::InUse;
    }
    handle_ = reinterpret_cast<std::intptr_t>(mutex);
    return Outcome::Held;
}

void FolderHold::Release() noexcept {
    // -1 marks that nothing is held, which makes repeated calls harmless.
    if (handle_ == -1) return;
    CloseHandle(reinterpret_cast<HANDLE>(handle_));
    handle_ = -1;
}

int RedirectStandardError(std::FILE* to) {
    // Text still buffered belongs to the old destination and must leave before the descriptor
    // changes.
    std::fflush(stderr);
    const int saved = _dup(_fileno(stderr));
    if (saved < 0) return -1;
    // This runtime's _dup2 returns 0 on success, unlike the POSIX dup2, which returns the new
    // descriptor.
    if (_dup2(_fileno(to), _fileno(stderr)) != 0) {
        _close(saved);
        return -1;
    }
    return saved;
}

void RestoreStandardError(int saved) {
    // Pushes what is still buffered into the redirected file before the descriptor points back to
    // the original.
    std::fflush(stderr);
    _dup2(saved, _fileno(stderr));
    _close(saved);
}

bool IsTerminal(std::FILE* stream) { return _isatty(_fileno(stream)) != 0; }

void UseUtf8Terminal() { SetConsoleOutputCP(CP_UTF8); }

std::string UserLanguage() {
    wchar_t name[LOCALE_NAME_MAX_LENGTH] = {};
    const LANGID language = GetUserDefaultUILanguage();
    if (LCIDToLocaleName(MAKELCID(language, SORT_DEFAULT), name, LOCALE_NAME_MAX_LENGTH, 0) == 0) return "C";
    std::string locale;
    for (const wchar_t* c = name; *c != L'\0'; ++c) locale += static_cast<char>(*c < 0x80 ? *c : '?');
    return locale;  // "pt-BR"
}

fs::path SharedDataFolder() {
    wchar_t program[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, program, MAX_PATH);
    // A length of MAX_PATH means the path was cut short, so no folder is derived from it.
    // Otherwise C:\Tools\bin\app.exe leads to C:\Tools\share.
    if (length == 0 || length == MAX_PATH) return {};
    return fs::path(program).parent_path().parent_path() / "share";
}

fs::path CatalogFolder() { return SharedDataFolder() / "locale"; }

int TerminalColumns(std::FILE* stream) {
    const HANDLE console = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (console != INVALID_HANDLE_VALUE && GetConsoleScreenBufferInfo(console, &info)) {
        // Both window edges are inclusive: columns 0 to 119 make 120. A stream that is no console
        // gets 80.
        return info.srWindow.Right - info.srWindow.Left + 1;
    }
    return 80;
}

}  // namespace corvella::cli::platform
