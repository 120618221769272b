// A ZIP archive read with minizip: the container of a workbook (.xlsx,
// .ods), or an archive of invoices as accountants receive them. One member
// at a time, in pieces, so that a sheet of a million rows is never held
// whole. A damaged archive, an encrypted member, and a member that expands
// past the limits (a ZIP bomb) fail with a message naming the file. The
// limits and the words of the messages are those of what the archive holds.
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
    // A workbook has a few dozen members; an archive of invoices may hold a
    // year's, each a small document.
    enum class Holds { Workbook, Invoices };

    static OrFailure<std::unique_ptr<ZipArchive>> Open(const std::filesystem::path& file,
                                                       Holds holds = Holds::Workbook);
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
    // The same for the member at that index of Members(), found at once
    // (Read looks the name up from the start). In an archive of invoices
    // every failure, each's too, names the archive and the member.
    OrFailure<bool> ReadMember(std::size_t index,
                               const std::function<OrFailure<bool>(std::string_view piece)>& each);

  private:
    struct Place {  // where a member's header is in the archive
        std::uint64_t directory_offset, number;
    };
    ZipArchive(void* handle, std::filesystem::path file, Holds holds)
        : handle_(handle), file_(std::move(file)), holds_(holds) {}
    // The file, with the member in an archive of invoices (a workbook's
    // members are its own business).
    std::string Where(std::string_view member) const;
    Failure Damaged(std::string_view member = {}) const;
    OrFailure<bool> ReadCurrent(std::string_view member,
                                const std::function<OrFailure<bool>(std::string_view piece)>& each);

    void* handle_;
    std::filesystem::path file_;
    Holds holds_;
    std::uint64_t archive_bytes_ = 0;
    std::vector<std::string> members_;
    std::vector<Place> places_;
    std::uint64_t inflated_ = 0;  // by all the members read
    std::string buffer_;          // the pieces handed over
};

}  // namespace corvella::cli
