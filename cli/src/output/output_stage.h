// The output folder is changed only by a complete new set of files: the
// session writes into a staging folder inside it, and FCI.txt, erro.txt and
// log.txt are renamed over the old ones only when the session has ended.
// Ctrl-C, a kill or a crash before that leaves the old files as they were.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/or_failure.h"
#include "platform/cli_platform.h"

namespace corvella::cli {

// Why file must not be read as input for output: it is one of the output
// folder's three files, which the run replaces. Nothing when it is not.
std::optional<std::string> OutputNameClash(const std::filesystem::path& input_file,
                                           const std::filesystem::path& output_folder);
// The same for a run that writes the files named.
std::optional<std::string> OutputNameClash(const std::filesystem::path& input_file,
                                           const std::filesystem::path& output_folder,
                                           const std::vector<std::string>& names);

class OutputStage {
  public:
    // Creates the output folder when missing and a staging folder in it: the
    // one check that the folder can be written. For each output file that
    // already exists, an empty stand-in is put in the staging folder, so
    // that the library replaces it and writes its notice into erro.txt.
    // names: the files this run writes, the only ones it may replace; none
    // given, the files of an FCI run (the library's three, the warnings and
    // fci-itens.csv), with the stand-ins above.
    static OrFailure<std::unique_ptr<OutputStage>> Prepare(const std::filesystem::path& output_folder,
                                                           std::vector<std::string> names = {});
    ~OutputStage();  // removes the staging folder unless committed, and the output folder if it made it
    OutputStage(const OutputStage&) = delete;
    OutputStage& operator=(const OutputStage&) = delete;

    // Where the library writes.
    const std::filesystem::path& Folder() const { return staging_; }

    // Moves the new files over the old ones; an old file without a new one
    // (the library replaced it and wrote nothing new) is removed.
    OrFailure<bool> Commit();

  private:
    OutputStage(std::filesystem::path output, std::filesystem::path staging);
    void RemoveStaging() noexcept;

    std::unique_ptr<platform::FolderHold> hold_;  // this run's, until the stage is gone
    std::filesystem::path output_;
    std::filesystem::path staging_;
    std::vector<std::string> names_;  // the files staged and moved
    bool committed_ = false;
    bool created_output_ = false;
};

}  // namespace corvella::cli
