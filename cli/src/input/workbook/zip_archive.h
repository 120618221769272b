// The ZIP container of a workbook (.xlsx, .ods), read with minizip: one
// member at a time, in pieces, so that a sheet of a million rows is never
// held whole. A damaged archive, an encrypted member, and a member that
// expands past the limits (a ZIP bomb) fail with a message naming the file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "text/or_failure.h"

namespace corvella::cli {

class ZipArchive {
  public:
    // No member may expand past this many bytes, nor more than kMaxRatio
    // times its compressed size once past kRatioFreeBytes: spreadsheet XML
    // compresses well, a bomb far better.
    static constexpr std::uint64_t kMaxMemberBytes = std::uint64_t{4} << 30;
    static constexpr std::uint64_t kMaxRatio = 1000;
    static constexpr std::uint64_t kRatioFreeBytes = std::uint64_t{16} << 20;

    static OrFailure<std::unique_ptr<ZipArchive>> Open(const std::filesystem::path& file);
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    bool Has(std::string_view member) const;
    const std::vector<std::string>& Members() const { return members_; }

    // Hands the member's bytes to each piece, in order. Fails when the
    // member is missing, encrypted, damaged (its checksum included) or past
    // the limits, or when each returns a failure (passed on as it is).
    OrFailure<bool> Read(std::string_view member,
                         const std::function<OrFailure<bool>(std::string_view piece)>& each);

  private:
    ZipArchive(void* handle, std::filesystem::path file) : handle_(handle), file_(std::move(file)) {}
    Failure Damaged() const;

    void* handle_;
    std::filesystem::path file_;
    std::vector<std::string> members_;
};

}  // namespace corvella::cli
