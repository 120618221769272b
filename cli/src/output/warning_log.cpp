#include "output/warning_log.h"

#include <cstdio>
#include <fstream>

#include "language/translation.h"
#include "terminal/messages.h"

namespace corvella::cli {

void WarningLog::Add(const Finding& warning) {
    if (count_ < kShownOnTerminal) first_.push_back(warning);
    ++count_;
    file_.Write(warning.Shown());
    file_.Write("\n");
}

void WarningLog::Show(const std::filesystem::path& file_name) const {
    for (const Finding& warning : first_) ShowWarning(warning);
    if (count_ > first_.size()) {
        ShowFollowing(Level::Warning, "more",
                      Fill(Tr("... and {1} more warnings, all of them in {2}"),
                           {Count(count_ - first_.size()), file_name.string()}));
    }
}

bool WarningLog::WriteTo(const std::filesystem::path& file) {
    if (count_ == 0) return true;
    std::ofstream out(file, std::ios::binary);
    if (!file_.Rewind()) {
        // No scratch file: the warnings shown are all there is.
        for (const Finding& warning : first_) out << warning.Shown() << '\n';
        return count_ == first_.size() && static_cast<bool>(out.flush());
    }
    char buffer[1 << 16];
    for (std::size_t got; (got = file_.ReadSome(buffer, sizeof buffer)) > 0;) {
        out.write(buffer, static_cast<std::streamsize>(got));
    }
    return file_.usable() && static_cast<bool>(out.flush());
}

}  // namespace corvella::cli
