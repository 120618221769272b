/*
 * Replaces a run's output files at its end instead of writing over them as it goes. Prepare makes
 * a staging folder inside the output folder and arms signal handlers that clear it; Commit renames
 * the staged files over the old ones and removes the folder. A stage destroyed without a
 * successful Commit removes its staging folder too. The handlers read global buffers, so they
 * cover one stage at a time.
 */
#include "output_stage.h"

#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <fstream>
#include <optional>

namespace corvella::cli {

namespace fs = std::filesystem;

namespace {

// The staging folder's paths as plain bytes, for the signal handler: unlink
// and rmdir are safe to call there, nothing else of the program is.
constexpr std::size_t kPathRoom = 4096;
// Commit moves these names and no others, and the handler unlinks just these. A file staged under
// another name would also keep rmdir from removing the folder.
constexpr const char* kStagedNames[] = {kOutputFileNames[0], kOutputFileNames[1], kOutputFileNames[2],
                                        kWarningsFileName};
char g_staged_files[std::size(kStagedNames)][kPathRoom];
char g_staging_folder[kPathRoom];
volatile sig_atomic_t g_staging_armed = 0;

void RemoveStagingOnSignal(int signal_number) {
    if (g_staging_armed) {
        for (const char* file : g_staged_files) unlink(file);
        rmdir(g_staging_folder);
    }
    ::signal(signal_number, SIG_DFL);
    // The default action is back in place, so the process ends by this same signal and its parent
    // can see why.
    raise(signal_number);
}

bool CopyPath(char* to, const fs::path& path) {
    const std::string text = path.string();
    // The extra byte is the terminating null: a path of 4,095 bytes fits, one of 4,096 does not.
    if (text.size() + 1 > kPathRoom) return false;
    memcpy(to, text.c_str(), text.size() + 1);
    return true;
}

void ArmSignalCleanup(const fs::path& staging) {
    bool fits = CopyPath(g_staging_folder, staging);
    for (std::size_t i = 0; i < std::size(kStagedNames); ++i) {
        fits = fits && CopyPath(g_staged_files[i], staging / kStagedNames[i]);
    }
    if (!fits) return;  // the folder then stays behind; the old files are safe all the same
    // Set after all the paths are copied, so the handler does not act on a half-written one.
    g_staging_armed = 1;
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) ::signal(signal_number, RemoveStagingOnSignal);
}

void DisarmSignalCleanup() {
    g_staging_armed = 0;
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) ::signal(signal_number, SIG_DFL);
}

// Looks at a link itself, so a dangling link counts as an entry; a folder does not.
bool EntryExists(const fs::path& path) {
    std::error_code error;
    const fs::file_status status = fs::symlink_status(path, error);
    return !error && fs::exists(status) && !fs::is_directory(status);
}

}  // namespace

std::optional<std::string> OutputNameClash(const fs::path& input_file, const fs::path& output_folder) {
    for (const char* name : kOutputFileNames) {
        std::error_code error;
        // Compares the files, not the spelling of their paths, so a link to the same file is
        // caught. When the output does not exist the call gives false, which means no clash.
        if (fs::equivalent(input_file, output_folder / name, error)) {
            return input_file.string() + " is the output folder's " + name +
                   ", which this run replaces: copy it elsewhere or choose another output folder";
        }
    }
    return std::nullopt;
}

OutputStage::OutputStage(fs::path output, fs::path staging)
    : output_(std::move(output)), staging_(std::move(staging)) {}

OrFailure<std::unique_ptr<OutputStage>> OutputStage::Prepare(const fs::path& output_folder) {
    std::error_code error;
    fs::create_directories(output_folder, error);
    if (error)
        return Failure{"cannot create the output folder " + output_folder.string() + ": " + error.message()};
    if (!fs::is_directory(output_folder, error)) {
        return Failure{"the output folder " + output_folder.string() + " is not a folder"};
    }
    // A folder inside the output folder normally shares its file system, which the renames in
    // Commit need. mkdtemp writes the final name over the X's.
    std::string pattern = (output_folder / ".corvella-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        return Failure{"cannot write in the output folder " + output_folder.string() + ": " +
                       strerror(errno)};
    }
    std::unique_ptr<OutputStage> stage(new OutputStage(output_folder, pattern));
    for (const char* name : kOutputFileNames) {
        if (!EntryExists(output_folder / name)) continue;
        std::ofstream stand_in(stage->staging_ / name, std::ios::binary);
        if (!stand_in) return Failure{"cannot write in the output folder " + output_folder.string()};
    }
    ArmSignalCleanup(stage->staging_);
    return stage;
}

OrFailure<bool> OutputStage::Commit() {
    // The three renames are not interrupted by Ctrl-C half way.
    sigset_t blocked, previous;
    sigemptyset(&blocked);
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP}) sigaddset(&blocked, signal_number);
    sigprocmask(SIG_BLOCK, &blocked, &previous);
    // Restores the mask on every way out, the failing return included. A signal that arrived
    // meanwhile is delivered then.
    struct Unblock {
        sigset_t* previous;
        ~Unblock() { sigprocmask(SIG_SETMASK, previous, nullptr); }
    } unblock{&previous};
    for (const char* name : kStagedNames) {
        std::error_code error;
        const fs::path staged = staging_ / name;
        const fs::path final_path = output_ / name;
        if (fs::exists(staged, error)) {
            fs::rename(staged, final_path, error);
            if (error)
                return Failure{"cannot move " + staged.string() + " to " + final_path.string() + ": " +
                               error.message()};
        } else if (EntryExists(final_path)) {
            // An output this run did not stage is an earlier result, removed so that it does not
            // sit beside the new ones.
            fs::remove(final_path, error);
        }
    }
    committed_ = true;
    RemoveStaging();
    return true;
}

void OutputStage::RemoveStaging() noexcept {
    DisarmSignalCleanup();
    std::error_code error;
    fs::remove_all(staging_, error);
}

OutputStage::~OutputStage() {
    if (!committed_) RemoveStaging();
}

}  // namespace corvella::cli
