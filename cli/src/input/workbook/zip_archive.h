// The ZIP container of a workbook (.xlsx, .ods), read with minizip: one
// member at a time, in pieces, so that a sheet of a million rows is never
// held whole. A damaged archive, an encrypted member, and a member that
// expands past the limits (a ZIP bomb) fail with a message naming the file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/or_failure.h"

namespace corvella::cli {

class ZipArchive {
  public:
    static OrFailure<std::unique_ptr<ZipArchive>> Open(const std::filesystem::path& file);
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    bool Has(std::string_view member) const;
    const std::vector<std::string>& Members() const { return members_; }

    // Hands the member's bytes to each piece, in order. Fails when the
    // member is missing, encrypted, damaged (its checksum included) or past
    // the limits (text/input_limits.h: what it inflates to, alone and with
    // the members read before it, and how many times the compressed bytes
    // actually read, never the size the archive declares), or when each
    // returns a failure (passed on as it is).
    OrFailure<bool> Read(std::string_view member,
                         const std::function<OrFailure<bool>(std::string_view piece)>& each);

  private:
    ZipArchive(void* handle, std::filesystem::path file) : handle_(handle), file_(std::move(file)) {}
    Failure Damaged() const;

    void* handle_;
    std::filesystem::path file_;
    std::vector<std::string> members_;
    std::uint64_t inflated_ = 0;  // by all the members read
};

}  // namespace corvella::cli
