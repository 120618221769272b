// A ZIP archive read with minizip, one member at a time and in pieces, so
// that a member of a gigabyte is never held whole. It knows nothing of what
// the archive holds: each caller hands it the limits and the words of its
// kind of archive (a workbook's container, an archive of invoices).
//
// Outside input may be crafted, so the archive is read as a whole before
// any member is trusted: it is opened through the one regular-file opener
// (never a FIFO or a device), its central directory must read to the end
// the end record declares (a spoiled entry, or an end record that counts
// fewer entries than there are, is damage, not a shorter archive), and the
// members' data may not overlap. What members inflate to is counted against
// the compressed bytes actually read, never the sizes declared.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/or_failure.h"

namespace corvella::cli {

struct ZipLimits {
    std::size_t members;         // members listed, at most
    std::uint64_t name_bytes;    // the bytes of all their names together
    std::uint64_t member_bytes;  // what one member may inflate to
    // Past member_ratio_free bytes, a member may inflate to no more than
    // member_ratio times its compressed bytes read.
    std::uint64_t member_ratio;
    std::uint64_t member_ratio_free;
    // All the members read: at most total_bytes, and past total_ratio_free
    // no more than total_ratio times the compressed bytes read (0: no
    // ratio over the whole).
    std::uint64_t total_bytes;
    std::uint64_t total_ratio;
    std::uint64_t total_ratio_free;
};

// The messages of a kind of archive, gettext keys ({1}: the place, the
// archive or "archive: member").
struct ZipWords {
    const char* damaged;
    const char* too_many_members;  // {2}: the number
    const char* encrypted;
    const char* too_large;          // {2}: the member, {3}: member_bytes in MB, {4}: the ratio
    const char* names_too_long;     // {2}: name_bytes in MB
    bool failures_name_the_member;  // a workbook's members are its own business
};

struct ZipRules {
    ZipLimits limits;
    ZipWords words;
};

class ZipArchive {
  public:
    static OrFailure<std::unique_ptr<ZipArchive>> Open(const std::filesystem::path& file,
                                                       const ZipRules& rules);
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    bool Has(std::string_view member) const;
    const std::vector<std::string>& Members() const { return members_; }

    // Hands the member's bytes to each piece, in order. Fails when the
    // member is missing, encrypted, damaged (its checksum included), past
    // the limits, or its data overlap a member read before, or when each
    // returns a failure (passed on as it is).
    OrFailure<bool> Read(std::string_view member,
                         const std::function<OrFailure<bool>(std::string_view piece)>& each);
    // The same for the member at that index of Members(), found at once
    // (Read looks the name up). When the rules name members, every failure,
    // each's too, names the archive and the member.
    OrFailure<bool> ReadMember(std::size_t index,
                               const std::function<OrFailure<bool>(std::string_view piece)>& each);

  private:
    struct Place {  // where a member's entry is in the central directory
        std::uint64_t directory_offset, number;
    };
    ZipArchive(void* handle, std::filesystem::path file, const ZipRules& rules)
        : handle_(handle), file_(std::move(file)), rules_(rules) {}
    // Lists the members; where the last entry listed ends in the directory.
    OrFailure<std::uint64_t> List();
    std::string Where(std::string_view member) const;
    Failure Damaged(std::string_view member = {}) const;
    // False when the data [start, end) of the member at index overlap
    // another member's read before (a member read again is itself).
    bool ClaimData(std::size_t index, std::uint64_t start, std::uint64_t end);
    OrFailure<bool> ReadCurrent(std::size_t index,
                                const std::function<OrFailure<bool>(std::string_view piece)>& each);

    void* handle_;
    std::filesystem::path file_;
    ZipRules rules_;
    std::vector<std::string> members_;
    std::vector<Place> places_;
    struct DataRead {
        std::uint64_t end;
        std::size_t member;
    };
    std::map<std::uint64_t, DataRead> data_read_;  // by start, each member's data read
    std::uint64_t inflated_ = 0;                   // by all the members read
    std::uint64_t compressed_ = 0;                 // their compressed bytes read
    std::string buffer_;                           // the pieces handed over
};

}  // namespace corvella::cli
