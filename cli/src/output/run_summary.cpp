#include "output/run_summary.h"

#include "file_names.h"
#include "records/library_writers.h"

namespace corvella::cli {

namespace fs = std::filesystem;

namespace {

std::string Describe(const fs::path& file, const char* what) {
    std::error_code error;
    if (!fs::exists(file, error)) return file.string() + " (not written: " + what + ")";
    return file.string();
}

}  // namespace

void PrintSummary(std::FILE* out, const fs::path& output_folder, const RunReport& report) {
    const fs::path fci = output_folder / files::kFci;
    const std::map<std::string, std::size_t>& rejected = report.rejected;

    std::fprintf(out, "record  written  rejected\n");
    std::size_t total_written = 0;
    std::size_t total_rejected = 0;
    const std::span<const RecordType> types = RecordTypes();
    for (std::size_t i = 0; i < types.size(); ++i) {
        const std::string code(types[i].code);
        const std::size_t ok = report.written[i];
        const std::size_t bad = rejected.contains(code) ? rejected.at(code) : 0;
        total_written += ok;
        total_rejected += bad;
        std::fprintf(out, "%-6s  %7zu  %8zu\n", code.c_str(), ok, bad);
    }
    std::fprintf(out, "%-6s  %7zu  %8zu\n", "total", total_written, total_rejected);

    if (!report.rejections.empty()) {
        std::fprintf(out, "\nRejected records:\n");
        for (const Rejection& rejection : report.rejections) {
            std::fprintf(out, "  %s:\n", rejection.label.c_str());
            for (const std::string& reason : rejection.reasons) std::fprintf(out, "    %s\n", reason.c_str());
        }
        if (report.Rejected() > report.rejections.size()) {
            std::fprintf(out, "  ... and %zu more, all of them in erro.txt\n",
                         report.Rejected() - report.rejections.size());
        }
    }

    std::fprintf(out, "\nFiles:\n");
    std::fprintf(out, "  FCI file:   %s\n", Describe(fci, "no record was accepted").c_str());
    std::fprintf(out, "  error file: %s\n",
                 Describe(output_folder / files::kErrors, "nothing was rejected or noted").c_str());
    std::fprintf(out, "  log file:   %s\n",
                 Describe(output_folder / files::kLog, "the session did not end").c_str());
}

}  // namespace corvella::cli
