// What the command line needs from the operating system, in one place:
// Unicode normalisation, a fresh private folder, cleanup when the user
// interrupts, and the terminal. One
// implementation per system: cli_platform_windows.cpp; on POSIX systems and
// in WebAssembly cli_platform_posix.cpp, with normalisation by libunistring
// (cli_normalise_unistring.cpp) or by the JavaScript engine
// (cli_normalise_js.cpp).
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/or_failure.h"

namespace corvella::cli::platform {

// A text given on the command line, in UTF-8. Windows hands a program its
// arguments in the ANSI code page (Windows-1252 on Brazilian systems);
// elsewhere they are the terminal's UTF-8 already. (File and folder names
// stay as given: the system and the library take them in that form.)
std::string ArgumentText(const std::string& argument);

enum class NormalForm { Composed, Decomposed };  // NFC, NFD

// utf8 (well formed) in the normal form; nothing when the system cannot.
std::optional<std::string> Normalise(std::string_view utf8, NormalForm form);

// Creates a new folder named prefix followed by random characters inside
// parent, readable by the user alone where the system has such rights.
OrFailure<std::filesystem::path> MakeUniqueFolder(const std::filesystem::path& parent,
                                                  std::string_view prefix);

// A new file of this program's own in the system's temporary folder
// (TMPDIR, TEMP), opened for reading and writing, readable by the user alone
// and gone once it is closed or the program ends, however it ends.
OrFailure<std::FILE*> CreateTempFile();

// Why an input file could not be opened.
enum class OpenProblem { Missing, Folder, NotRegular, Unreadable };

// Opens an input file for reading, refusing anything that is not a regular
// file (a FIFO, a device, a socket) without waiting on it: /dev/zero never
// ends and a FIFO blocks until someone writes.
std::variant<std::FILE*, OpenProblem> OpenRegularFile(const std::filesystem::path& file);

// A position in a file of any size (past 2 GB on 32-bit systems too):
// whence as fseek's; false, or nothing, when the system refuses.
bool SeekFile(std::FILE* file, std::uint64_t offset, int whence);
std::optional<std::uint64_t> TellFile(std::FILE* file);

// Creates file for writing only if nothing stands at its name (no file, no
// link): a name chosen beside another file is never one somebody put there.
// Nothing when it cannot.
std::FILE* CreateNewFile(const std::filesystem::path& file);

// Asks the system to put a file's bytes on the disk, as the last step
// before it is renamed over an older file: a power cut after the rename then
// finds the new file whole, not empty.
OrFailure<bool> FlushFileToDisk(const std::filesystem::path& file);
// The same for a folder's entries, after files were renamed in it. Where
// the system journals names itself (Windows), nothing to do.
OrFailure<bool> FlushFolderToDisk(const std::filesystem::path& folder);

// Until disarmed, an interrupt (Ctrl-C, a termination request, a closed
// terminal) removes these files and then the folder before the program ends
// as it would have. False when the paths are too long to keep; the folder
// then stays behind.
bool ArmInterruptCleanup(const std::vector<std::filesystem::path>& files,
                         const std::filesystem::path& folder);
void DisarmInterruptCleanup();

// Between these two an interrupt waits: a step such as moving several
// files into place is done whole. Not nested.
void HoldInterrupts();
void ReleaseInterrupts();

class InterruptsHeld {
  public:
    InterruptsHeld() { HoldInterrupts(); }
    ~InterruptsHeld() { ReleaseInterrupts(); }
    InterruptsHeld(const InterruptsHeld&) = delete;
    InterruptsHeld& operator=(const InterruptsHeld&) = delete;
};

// An exclusive hold on a folder, kept by this process until released or the
// process ends (a killed process frees it); it leaves nothing in the folder.
// Two runs writing into one folder at once would end with one's file beside
// the other's. Where the system cannot hold a folder at all, it is taken as
// held.
class FolderHold {
  public:
    enum class Outcome { Held, InUse };
    FolderHold() = default;
    ~FolderHold() { Release(); }
    FolderHold(const FolderHold&) = delete;
    FolderHold& operator=(const FolderHold&) = delete;

    Outcome Acquire(const std::filesystem::path& folder);
    void Release() noexcept;

  private:
    std::intptr_t handle_ = -1;
};

// What a library writes to the standard error stream while call runs, taken
// instead of shown (libxlsxwriter prints its own "[ERROR]" lines): every
// line the program shows goes through its one message place. At most 64 KB
// of it are kept. (standard_error_capture.cpp, over the two below.)
std::string CaptureStandardError(const std::function<void()>& call);
// The standard error stream sent to the file `to`: the descriptor it had,
// to give back to RestoreStandardError; -1 when it cannot be sent.
int RedirectStandardError(std::FILE* to);
void RestoreStandardError(int saved);

bool IsTerminal(std::FILE* stream);
// Makes a Windows console show the program's UTF-8 output as such; nothing
// to do elsewhere.
void UseUtf8Terminal();

// The user's language as a locale name ("pt_BR.UTF-8", "en_US"): on POSIX
// systems the first of LC_ALL, LC_MESSAGES and LANG that is set, on Windows
// the user's interface language; "C" when none is known.
std::string UserLanguage();

// The share/ folder beside the program's bin/ folder (in a build tree, the
// build's share/): where the message catalogs (share/locale) and the
// reference tables (share/corvella/reference) are installed.
std::filesystem::path SharedDataFolder();
// share/locale of SharedDataFolder().
std::filesystem::path CatalogFolder();
// The terminal's width in columns; 80 when it cannot be known.
int TerminalColumns(std::FILE* stream);

}  // namespace corvella::cli::platform
