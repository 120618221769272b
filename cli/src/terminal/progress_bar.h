// A one-line progress bar for long runs, drawn only on a terminal; or, for a
// program that shows the progress itself, one "label N%" line per step.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

namespace corvella::cli {

enum class ProgressMode { Auto, Always, Never, Lines };

class ProgressBar {
  public:
    // Auto draws when out is a terminal and total is large enough for the
    // wait to be noticed; the bar fits the terminal's width. label says
    // what is being done ("checking", "writing").
    ProgressBar(std::FILE* out, std::size_t total, ProgressMode mode, std::string label = "writing");
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    void Update(std::size_t done);
    // Clears the bar so that the next output starts on a clean line.
    void Finish();

  private:
    std::FILE* out_;
    std::size_t total_;
    bool enabled_;
    bool lines_;
    std::string label_;
    int width_ = 80;
    int last_percent_ = -1;
};

}  // namespace corvella::cli
