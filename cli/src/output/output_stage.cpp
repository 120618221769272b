#include "output/output_stage.h"

#include <fstream>
#include <optional>

#include "file_names.h"
#include "output/warning_log.h"
#include "platform/cli_platform.h"

namespace corvella::cli {

namespace fs = std::filesystem;

namespace {

// The library's three files and the command line's warnings.
constexpr std::string_view kStagedNames[] = {files::kFci, files::kErrors, files::kLog, kWarningsFileName};

// Ctrl-C or a termination request before the commit takes the staging
// folder away with the program.
void ArmInterruptCleanup(const fs::path& staging) {
    std::vector<fs::path> staged;
    for (const std::string_view name : kStagedNames) staged.push_back(staging / name);
    // When it cannot be armed the folder stays; the old files are safe all the same.
    platform::ArmInterruptCleanup(staged, staging);
}

bool EntryExists(const fs::path& path) {
    std::error_code error;
    const fs::file_status status = fs::symlink_status(path, error);
    return !error && fs::exists(status) && !fs::is_directory(status);
}

}  // namespace

std::optional<std::string> OutputNameClash(const fs::path& input_file, const fs::path& output_folder) {
    for (const std::string_view name : files::kOutputs) {
        std::error_code error;
        if (fs::equivalent(input_file, output_folder / name, error)) {
            return input_file.string() + " is the output folder's " + std::string(name) +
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
    auto staging = platform::MakeUniqueFolder(output_folder, ".corvella-");
    if (const auto* failure = std::get_if<Failure>(&staging)) {
        return Failure{"cannot write in the output folder " + output_folder.string() + ": " +
                       failure->message};
    }
    std::unique_ptr<OutputStage> stage(new OutputStage(output_folder, std::get<fs::path>(staging)));
    for (const std::string_view name : files::kOutputs) {
        if (!EntryExists(output_folder / name)) continue;
        std::ofstream stand_in(stage->staging_ / name, std::ios::binary);
        if (!stand_in) return Failure{"cannot write in the output folder " + output_folder.string()};
    }
    ArmInterruptCleanup(stage->staging_);
    return stage;
}

OrFailure<bool> OutputStage::Commit() {
    // As databases replace a file: each new file on the disk before it takes
    // an old one's name, and the folder after, so that a power cut leaves
    // the old files or the new ones, never an empty or partial file under
    // the final name.
    for (const std::string_view name : kStagedNames) {
        const fs::path staged = staging_ / name;
        if (!EntryExists(staged)) continue;
        const auto flushed = platform::FlushFileToDisk(staged);
        if (const auto* failure = std::get_if<Failure>(&flushed)) {
            return Failure{"cannot write " + staged.string() + " to the disk: " + failure->message};
        }
    }
    // The renames are not interrupted by Ctrl-C half way.
    const platform::InterruptsHeld held;
    for (const std::string_view name : kStagedNames) {
        std::error_code error;
        const fs::path staged = staging_ / name;
        const fs::path final_path = output_ / name;
        if (fs::exists(staged, error)) {
            fs::rename(staged, final_path, error);
            if (error)
                return Failure{"cannot move " + staged.string() + " to " + final_path.string() + ": " +
                               error.message()};
        } else if (EntryExists(final_path)) {
            fs::remove(final_path, error);
        }
    }
    committed_ = true;
    RemoveStaging();
    const auto flushed = platform::FlushFolderToDisk(output_);
    if (const auto* failure = std::get_if<Failure>(&flushed)) {
        return Failure{"the new files are in " + output_.string() +
                       ", but the folder could not be written to the disk: " + failure->message};
    }
    return true;
}

void OutputStage::RemoveStaging() noexcept {
    platform::DisarmInterruptCleanup();
    std::error_code error;
    fs::remove_all(staging_, error);
}

OutputStage::~OutputStage() {
    if (!committed_) RemoveStaging();
}

}  // namespace corvella::cli
