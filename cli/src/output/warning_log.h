// The run's warnings: the first shown on the terminal, every one kept in a
// scratch file until it is written to the output folder's warnings.txt (the
// output folder is touched only after the check).
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "base/finding.h"
#include "text/temp_file.h"

namespace corvella::cli {

// The command line's own list of the run's warnings (UTF-8), replaced with
// the output files.
inline constexpr const char* kWarningsFileName = "warnings.txt";

class WarningLog {
  public:
    // Past this many, warnings are counted on the terminal, not shown.
    static constexpr std::size_t kShownOnTerminal = 20;

    void Add(const Finding& warning);
    std::size_t count() const { return count_; }
    const std::vector<Finding>& first() const { return first_; }

    // The first warnings on stderr, and where the rest are.
    void Show(const std::filesystem::path& file_name) const;
    // Copies every warning to file (nothing when there is none); false when
    // they cannot all be copied.
    bool WriteTo(const std::filesystem::path& file);

  private:
    TempFile file_;
    std::size_t count_ = 0;
    std::vector<Finding> first_;
    // How many of each kind (by code), told when there are more warnings
    // than are shown.
    std::map<std::string, std::size_t> kinds_;
};

}  // namespace corvella::cli
