/*
 * Prints the closing report of a run from its RunReport: a table of counts per record type with a
 * total, the reasons for the rejections kept, and the place of each output file. The table's
 * widths are settled once, by its heading, and reused for each row. Whether a file was written is
 * asked of the disk while printing, so the files must already be in the output folder by then.
 */
#include "output/run_summary.h"

#include <algorithm>

#include "file_names.h"
#include "language/translation.h"
#include "records/library_writers.h"

namespace corvella::cli {

namespace fs = std::filesystem;

namespace {

// A file whose existence cannot be checked counts as not written, since exists gives false on an
// error.
std::string Describe(const fs::path& file, const char* what) {
    std::error_code error;
    if (!fs::exists(file, error)) return Fill(Tr("{1} (not written: {2})"), {file.string(), what});
    return file.string();
}

// The table's three headings, each column as wide as its heading and at
// least as wide as the English one.
struct TableWidths {
    // These are int because the * width of fprintf takes an int.
    int code, written, rejected;
};

TableWidths PrintTableHeading(std::FILE* out) {
    const std::string code = Tr("record"), written = Tr("written"), rejected = Tr("rejected");
    const auto width = [](const std::string& heading, int least) {
        return std::max(least, static_cast<int>(heading.size()));
    };
    // A heading of ten bytes makes its column 10 wide, while one of four in the first column still
    // gets 6.
    const TableWidths widths{width(code, 6), width(written, 7), width(rejected, 8)};
    std::fprintf(out, "%-*s  %*s  %*s\n", widths.code, code.c_str(), widths.written, written.c_str(),
                 widths.rejected, rejected.c_str());
    return widths;
}

}  // namespace

void PrintSummary(std::FILE* out, const fs::path& output_folder, const RunReport& report) {
    const fs::path fci = output_folder / files::kFci;
    const std::map<std::string, std::size_t>& rejected = report.rejected;

    const TableWidths widths = PrintTableHeading(out);
    // A count longer than its column is printed whole and pushes only its own line out of step.
    const auto row = [&](const std::string& label, std::size_t ok, std::size_t bad) {
        std::fprintf(out, "%-*s  %*zu  %*zu\n", widths.code, label.c_str(), widths.written, ok,
                     widths.rejected, bad);
    };
    std::size_t total_written = 0;
    std::size_t total_rejected = 0;
    const std::span<const LibraryWriter> types = LibraryWriters();
    // The written counts are matched by position, so report.written must hold one entry for each
    // library writer, in the same order. The rejected counts are matched by code, and a code
    // absent from the map had none.
    for (std::size_t i = 0; i < types.size(); ++i) {
        const std::string code(types[i].code);
        const std::size_t ok = report.written[i];
        const std::size_t bad = rejected.contains(code) ? rejected.at(code) : 0;
        total_written += ok;
        total_rejected += bad;
        row(code, ok, bad);
    }
    row(Tr("total"), total_written, total_rejected);

    if (!report.rejections.empty()) {
        std::fprintf(out, "\n%s\n", Tr("Rejected records:"));
        for (const Rejection& rejection : report.rejections) {
            std::fprintf(out, "  %s:\n", rejection.label.c_str());
            for (const std::string& reason : rejection.reasons) std::fprintf(out, "    %s\n", reason.c_str());
        }
        // Fewer rejections may be kept than were counted: with 120 rejected and 50 kept, the line
        // says 70 more. Comparing first also keeps the unsigned subtraction from wrapping round.
        if (report.Rejected() > report.rejections.size()) {
            std::fprintf(out, "  %s\n",
                         Fill(Tr("... and {1} more, all of them in erro.txt"),
                              {Count(report.Rejected() - report.rejections.size())})
                             .c_str());
        }
    }

    std::fprintf(out, "\n%s\n", Tr("Files:"));
    std::fprintf(out, "  %s\n",
                 Fill(Tr("FCI file:   {1}"), {Describe(fci, Tr("no record was accepted"))}).c_str());
    std::fprintf(out, "  %s\n",
                 Fill(Tr("error file: {1}"),
                      {Describe(output_folder / files::kErrors, Tr("nothing was rejected or noted"))})
                     .c_str());
    std::fprintf(
        out, "  %s\n",
        Fill(Tr("log file:   {1}"), {Describe(output_folder / files::kLog, Tr("the session did not end"))})
            .c_str());
}

// Goes to standard output, whatever stream PrintSummary was given; the indent of two spaces
// matches that of its file lines.
void PrintInstalledReference(const std::string& folder) {
    std::printf("  %s\n", Fill(Tr("reference tables: {1} (installed)"), {folder}).c_str());
}

}  // namespace corvella::cli
