/*
 * Collects warnings as they are found. Add feeds four places at once: the first few findings, a
 * total, a tally by code and the scratch file. Show then reports from memory and WriteTo copies
 * the scratch file out, so both belong after the last Add.
 */
#include "output/warning_log.h"

#include <cstdio>
#include <fstream>
#include <string_view>
#include <utility>

#include "language/translation.h"
#include "terminal/messages.h"

namespace corvella::cli {

namespace {

// What each kind of warning is called when they are counted (by their
// code, as --messages json gives it).
constexpr std::pair<std::string_view, const char*> kWarningKinds[] = {
    {"gtin", TrLater("GTIN")},
    {"empty-value", TrLater("empty value")},
    {"coefficient-above-100", TrLater("coefficient above 100")},
    {"output-value-zero", TrLater("output value zero")},
    {"coefficient-disagrees", TrLater("coefficient unlike the values")},
    {"item", TrLater("value changed to fit")},
    {"field-cut", TrLater("text cut to its field")},
    {"repeated-code", TrLater("repeated item code")},
};

// A code with no entry in the table comes back as it is, so a new kind still appears in the tally.
std::string KindName(std::string_view code) {
    for (const auto& [kind, name] : kWarningKinds)
        if (kind == code) return Tr(name);
    return std::string(code);
}

}  // namespace

void WarningLog::Add(const Finding& warning) {
    // first_ stops at 20 while count_ goes on: after 23 warnings they differ by 3, the number Show
    // gives as more.
    if (count_ < kShownOnTerminal) first_.push_back(warning);
    ++count_;
    ++kinds_[warning.code];
    file_.Write(warning.Shown());
    file_.Write("\n");
}

void WarningLog::Show(const std::filesystem::path& file_name) const {
    for (const Finding& warning : first_) ShowWarning(warning);
    if (count_ > first_.size()) {
        ShowFollowing(Level::Warning, "more",
                      Fill(Tr("... and {1} more warnings, all of them in {2}"),
                           {Count(count_ - first_.size()), file_name.string()}));
        // The map sorts by code, so the list reads like "empty value: 3; GTIN: 20".
        std::string kinds;
        for (const auto& [kind, count] : kinds_)
            kinds += (kinds.empty() ? "" : "; ") + KindName(kind) + ": " + Count(count);
        ShowFollowing(Level::Warning, "warning-kinds", Fill(Tr("warnings by kind: {1}"), {kinds}));
    }
}

bool WarningLog::WriteTo(const std::filesystem::path& file) {
    // Leaves before the stream opens, so a run without warnings creates no file.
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
    // Flushing first makes the stream's state cover buffered bytes, so a full disk is noticed
    // here.
    return file_.usable() && static_cast<bool>(out.flush());
}

}  // namespace corvella::cli
