/*
 * Draws a one-line progress bar by returning to the start of the line and overwriting it. Updates
 * redraw only when the whole percentage changes, and finishing wipes the line.
 */
#include "progress_bar.h"

#include <unistd.h>

#include <string>

namespace corvella::cli {

namespace {

// Below this many records a run is over before a bar could help.
constexpr std::size_t kLongRun = 200;
constexpr int kBarWidth = 40;

}  // namespace

ProgressBar::ProgressBar(std::FILE* out, std::size_t total, ProgressMode mode)
    : out_(out),
      total_(total),
      enabled_(mode == ProgressMode::Always ||
               (mode == ProgressMode::Auto && total >= kLongRun && isatty(fileno(out)) != 0)) {}

ProgressBar::~ProgressBar() { Finish(); }

void ProgressBar::Update(std::size_t done) {
    if (!enabled_ || total_ == 0) return;
    const int percent = static_cast<int>(done * 100 / total_);
    if (percent == last_percent_) return;
    last_percent_ = percent;
    // With 50 of 200 done, percent is 25 and 10 of the 40 places are filled.
    const int filled = percent * kBarWidth / 100;
    const std::string bar = std::string(static_cast<std::size_t>(filled), '#') +
                            std::string(static_cast<std::size_t>(kBarWidth - filled), '-');
    std::fprintf(out_, "\r[%s] %3d%% %zu/%zu records", bar.c_str(), percent, done, total_);
    std::fflush(out_);
}

void ProgressBar::Finish() {
    if (!enabled_ || last_percent_ < 0) return;
    // Overwrites 80 columns with spaces; resetting last_percent_ then keeps the destructor from
    // wiping again after an explicit Finish.
    std::fprintf(out_, "\r%*s\r", kBarWidth + 40, "");
    std::fflush(out_);
    last_percent_ = -1;
}

}  // namespace corvella::cli
