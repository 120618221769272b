#include "terminal/progress_bar.h"

#include <algorithm>
#include <string>

#include "language/translation.h"
#include "platform/cli_platform.h"
#include "terminal/messages.h"

namespace corvella::cli {

namespace {

// Below this much work (records or bytes) a run is over before a bar helps.
constexpr std::size_t kLongRun = 200;

}  // namespace

ProgressBar::ProgressBar(std::FILE* out, std::size_t total, ProgressMode mode, std::string label)
    : out_(out),
      total_(total),
      enabled_(mode == ProgressMode::Always || mode == ProgressMode::Lines ||
               (mode == ProgressMode::Auto && total >= kLongRun && platform::IsTerminal(out))),
      lines_(mode == ProgressMode::Lines),
      label_(std::move(label)),
      width_(platform::TerminalColumns(out)) {}

ProgressBar::~ProgressBar() { Finish(); }

void ProgressBar::Update(std::size_t done) {
    if (!enabled_ || total_ == 0) return;
    const int percent = static_cast<int>(std::min(done, total_) * 100 / total_);
    if (percent == last_percent_) return;
    last_percent_ = percent;
    if (lines_) {
        ShowProgressLine(out_, label_, percent);
        return;
    }
    // "label [####----] 42%": the bar takes what the terminal's width leaves.
    // (The lines for a program keep the label as given.)
    const std::string label = Tr(label_.c_str());
    const int bar_width = std::max(10, width_ - static_cast<int>(label.size()) - 9);
    const int filled = percent * bar_width / 100;
    const std::string bar = std::string(static_cast<std::size_t>(filled), '#') +
                            std::string(static_cast<std::size_t>(bar_width - filled), '-');
    std::fprintf(out_, "\r%s [%s] %3d%%", label.c_str(), bar.c_str(), percent);
    std::fflush(out_);
}

void ProgressBar::Finish() {
    if (!enabled_ || last_percent_ < 0 || lines_) return;
    std::fprintf(out_, "\r%*s\r", std::max(1, width_ - 1), "");
    std::fflush(out_);
    last_percent_ = -1;
}

}  // namespace corvella::cli
