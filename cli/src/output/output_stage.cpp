#include "output/output_stage.h"

#include <fstream>
#include <optional>

#include "cycle/fci_items.h"
#include "file_names.h"
#include "language/translation.h"
#include "output/fci_items_workbook.h"
#include "output/warning_log.h"
#include "platform/cli_platform.h"

namespace corvella::cli {

namespace fs = std::filesystem;

namespace {

// The library's three files and the command line's warnings.
constexpr std::string_view kStagedNames[] = {files::kFci,       files::kErrors,    files::kLog,
                                             kWarningsFileName, kFciItemsFileName, kFciItemsWorkbookFileName};

// Ctrl-C or a termination request before the commit takes the staging
// folder away with the program.
void ArmInterruptCleanup(const fs::path& staging, const std::vector<std::string>& names) {
    std::vector<fs::path> staged;
    for (const std::string& name : names) staged.push_back(staging / name);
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
    return OutputNameClash(input_file, output_folder,
                           std::vector<std::string>(std::begin(files::kOutputs), std::end(files::kOutputs)));
}

std::optional<std::string> OutputNameClash(const fs::path& input_file, const fs::path& output_folder,
                                           const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        std::error_code error;
        if (fs::equivalent(input_file, output_folder / name, error)) {
            return Fill(Tr("{1} is the output folder's {2}, which this run replaces: copy it elsewhere or "
                           "choose another output folder"),
                        {input_file.string(), name});
        }
    }
    return std::nullopt;
}

OutputStage::OutputStage(fs::path output, fs::path staging)
    : output_(std::move(output)), staging_(std::move(staging)) {}

OrFailure<std::unique_ptr<OutputStage>> OutputStage::Prepare(const fs::path& output_folder,
                                                             std::vector<std::string> names) {
    std::error_code error;
    const bool created = fs::create_directories(output_folder, error);
    if (error)
        return Failure{
            Fill(Tr("cannot create the output folder {1}: {2}"), {output_folder.string(), error.message()})};
    if (!fs::is_directory(output_folder, error)) {
        return Failure{Fill(Tr("the output folder {1} is not a folder"), {output_folder.string()})};
    }
    // A folder given as a symbolic link is the folder it points to: the
    // files go there and that folder is the one put on the disk.
    fs::path folder = output_folder;
    if (fs::is_symlink(fs::symlink_status(output_folder, error))) {
        folder = fs::canonical(output_folder, error);
        if (error)
            return Failure{Fill(Tr("the output folder {1} is not a folder"), {output_folder.string()})};
    }
    // One run at a time in a folder: two at once would leave one's file
    // beside the other's.
    auto hold = std::make_unique<platform::FolderHold>();
    if (hold->Acquire(folder) == platform::FolderHold::Outcome::InUse)
        return Failure{
            Fill(Tr("the output folder {1} is in use by another run of corvella: wait for it to end, "
                    "or choose another folder"),
                 {output_folder.string()})};
    // From the staging folder's making until its cleanup is armed, an
    // interrupt waits: it would leave the folder behind.
    platform::InterruptsHeld held;
    auto staging = platform::MakeUniqueFolder(folder, ".corvella-");
    if (const auto* failure = std::get_if<Failure>(&staging)) {
        return Failure{Fill(Tr("cannot write in the output folder {1}: {2}"),
                            {output_folder.string(), failure->message})};
    }
    std::unique_ptr<OutputStage> stage(new OutputStage(folder, std::get<fs::path>(staging)));
    stage->hold_ = std::move(hold);
    stage->created_output_ = created;
    if (!names.empty()) {
        stage->names_ = std::move(names);
        ArmInterruptCleanup(stage->staging_, stage->names_);
        return stage;
    }
    stage->names_.assign(std::begin(kStagedNames), std::end(kStagedNames));
    for (const std::string_view name : files::kOutputs) {
        if (!EntryExists(output_folder / name)) continue;
        std::ofstream stand_in(stage->staging_ / name, std::ios::binary);
        if (!stand_in)
            return Failure{Fill(Tr("cannot write in the output folder {1}"), {output_folder.string()})};
    }
    ArmInterruptCleanup(stage->staging_, stage->names_);
    return stage;
}

OrFailure<bool> OutputStage::Commit() {
    // As databases replace a file: each new file on the disk before it takes
    // an old one's name, and the folder after, so that a power cut leaves
    // the old files or the new ones, never an empty or partial file under
    // the final name.
    for (const std::string& name : names_) {
        const fs::path staged = staging_ / name;
        if (!EntryExists(staged)) continue;
        const auto flushed = platform::FlushFileToDisk(staged);
        if (const auto* failure = std::get_if<Failure>(&flushed)) {
            return Failure{
                Fill(Tr("cannot write {1} to the disk: {2}"), {staged.string(), failure->message})};
        }
    }
    // The renames are not interrupted by Ctrl-C half way, and they are done
    // together: each old file is first kept aside in the staging folder, so
    // that when one new file cannot take its place the others are put back
    // as they were.
    const platform::InterruptsHeld held;
    std::vector<std::pair<fs::path, fs::path>> kept_aside;  // (old file's place, where it is kept)
    std::vector<fs::path> placed;                           // new files moved in
    const auto undo = [&] {
        std::error_code ignored;
        for (const fs::path& file : placed) fs::remove(file, ignored);
        for (const auto& [place, kept] : kept_aside) fs::rename(kept, place, ignored);
    };
    for (const std::string& name : names_) {
        std::error_code error;
        const fs::path final_path = output_ / name;
        if (!EntryExists(final_path)) continue;
        const fs::path kept = staging_ / (".previous-" + name);
        fs::rename(final_path, kept, error);
        if (error) {
            undo();
            return Failure{Fill(Tr("cannot move {1} to {2}: {3}"),
                                {final_path.string(), kept.string(), error.message()})};
        }
        kept_aside.emplace_back(final_path, kept);
    }
    for (const std::string& name : names_) {
        std::error_code error;
        const fs::path staged = staging_ / name;
        const fs::path final_path = output_ / name;
        if (!fs::exists(staged, error)) continue;  // an old file without a new one stays aside, and goes
        fs::rename(staged, final_path, error);
        if (error) {
            undo();
            return Failure{Fill(Tr("cannot move {1} to {2}: {3}"),
                                {staged.string(), final_path.string(), error.message()})};
        }
        placed.push_back(final_path);
    }
    committed_ = true;
    RemoveStaging();
    const auto flushed = platform::FlushFolderToDisk(output_);
    if (const auto* failure = std::get_if<Failure>(&flushed)) {
        return Failure{
            Fill(Tr("the new files are in {1}, but the folder could not be written to the disk: {2}"),
                 {output_.string(), failure->message})};
    }
    return true;
}

void OutputStage::RemoveStaging() noexcept {
    platform::DisarmInterruptCleanup();
    std::error_code error;
    fs::remove_all(staging_, error);
}

OutputStage::~OutputStage() {
    if (committed_) return;
    RemoveStaging();
    // A folder this run made and wrote nothing into goes too (remove takes
    // only an empty folder: whatever someone put there meanwhile stays).
    std::error_code error;
    if (created_output_) fs::remove(output_, error);
}

}  // namespace corvella::cli
