// Runs the built corvella program in a scratch folder and captures what it
// prints, for the end-to-end tests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace corvella::cli::testing {

struct ProgramRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the program with args (no shell involved); environment entries
// ("NAME=value") are added to the test's own environment.
ProgramRun RunCorvella(const std::vector<std::string>& args,
                       const std::vector<std::string>& environment = {});

// As RunCorvella, run by another program: wrapper is its path and its
// arguments, the program's own follow.
ProgramRun RunCorvellaUnder(const std::vector<std::string>& wrapper, const std::vector<std::string>& args);

// As RunCorvella, but sends signal_number to the program as soon as ready()
// answers true (polled while it runs). interrupted tells whether it was sent
// before the program ended by itself.
ProgramRun RunCorvellaUntil(const std::vector<std::string>& args, const std::function<bool()>& ready,
                            int signal_number, bool& interrupted);

// run() with every file this process and the programs it starts write
// limited to limit bytes, as a full disk would stop them: a write past it
// fails (SIGXFSZ is ignored meanwhile) instead of ending the program.
ProgramRun WithFileSizeLimit(std::uintmax_t limit, const std::function<ProgramRun()>& run);

// A fresh folder, removed with its content at the end of the test.
class ScratchDir {
  public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

  private:
    std::filesystem::path path_;
};

std::string ReadBytes(const std::filesystem::path& file);
void WriteBytes(const std::filesystem::path& file, const std::string& bytes);

// generate's arguments for items written into output with the example's
// company and reference tables, without a progress bar.
std::vector<std::string> GenerateArgs(const std::filesystem::path& items,
                                      const std::filesystem::path& output);

// An items CSV of `rows` distinct items, large enough that a run can be
// caught while it writes.
std::string ManyItemsCsv(int rows);

// True once a run's staging folder in output holds an FCI.txt being
// written (more than a thousand bytes of it).
bool StagingBeingWritten(const std::filesystem::path& output);

// The example folder of the repository (company.ini, items.csv, reference/).
std::filesystem::path ExamplesDir();
std::filesystem::path FixturesDir();

}  // namespace corvella::cli::testing
