#include "record_runner.h"

#include <fstream>
#include <iterator>

namespace corvella::cli {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kErrorsHeading = "\tErro(s) do Registro:";
constexpr std::string_view kItemPrefix = "\t  ";

std::uintmax_t SizeOf(const fs::path& file) {
    std::error_code error;
    const auto size = fs::file_size(file, error);
    return error ? 0 : size;
}

// The library appends to erro.txt and closes it within every call, so what a
// rejected call wrote is what the file gained during it.
std::string ReadFrom(const fs::path& file, std::uintmax_t offset) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return {};
    in.seekg(static_cast<std::streamoff>(offset));
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

std::vector<std::string> ErrorLinesOf(std::string_view piece) {
    std::vector<std::string> lines;
    bool in_errors = false;
    while (!piece.empty()) {
        const auto end = piece.find('\n');
        std::string_view line = piece.substr(0, end);
        piece = end == std::string_view::npos ? std::string_view() : piece.substr(end + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (line == kErrorsHeading) {
            in_errors = true;
        } else if (in_errors && line.starts_with(kItemPrefix)) {
            lines.emplace_back(line.substr(kItemPrefix.size()));
        } else {
            in_errors = false;
        }
    }
    return lines;
}

RunReport RunRecords(std::span<const PendingRecord> records, const fs::path& error_file, Encoding host_fields,
                     ProgressBar& progress) {
    RunReport report;
    std::size_t done = 0;
    for (const PendingRecord& record : records) {
        const std::uintmax_t error_size = SizeOf(error_file);
        if (record.type->write(record.fields) != 0) {
            Rejection rejection{&record, {}};
            for (const std::string& line : ErrorLinesOf(ReadFrom(error_file, error_size))) {
                rejection.reasons.push_back(LibraryTextForTerminal(line, host_fields));
            }
            report.rejections.push_back(std::move(rejection));
        }
        progress.Update(++done);
    }
    progress.Finish();
    return report;
}

}  // namespace corvella::cli
