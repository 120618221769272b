#include "input/workbook/zip_archive.h"

#include <minizip/unzip.h>

#include <algorithm>

#include "language/translation.h"
#include "text/input_limits.h"

namespace corvella::cli {

namespace {

constexpr unsigned long kEncryptedFlag = 1;  // bit 0 of the general purpose flags

unzFile Handle(void* handle) { return static_cast<unzFile>(handle); }

// The current member's name, read to its declared length (minizip leaves a
// name that fills the buffer unterminated); nothing when it cannot be read
// or is longer than any workbook's.
std::optional<std::string> CurrentMemberName(unzFile handle) {
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(handle, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
        info.size_filename > limits::kZipNameBytes)
        return std::nullopt;
    std::string name(info.size_filename + 1, '\0');
    if (unzGetCurrentFileInfo64(handle, &info, name.data(), static_cast<uLong>(name.size()), nullptr, 0,
                                nullptr, 0) != UNZ_OK)
        return std::nullopt;
    name.resize(info.size_filename);
    return name;
}

// What each kind of archive may hold, and how its faults are told ({1}
// names the file, and the member for an archive of invoices).
struct ArchiveRules {
    std::size_t members;
    const char* damaged;
    const char* too_many_members;  // {2}: the number
    const char* encrypted;
    const char* too_large;  // {2}: the member, {3}: the limit in MB, {4}: the ratio
};

const ArchiveRules& RulesOf(ZipArchive::Holds holds) {
    static const ArchiveRules kWorkbook{
        limits::kZipMembers,
        TrLater(
            "{1}: the workbook is damaged or incomplete (its ZIP container cannot be read): open it in the "
            "spreadsheet program and save it again"),
        TrLater("{1}: the ZIP container has more than {2} members, which no workbook has: refused"),
        TrLater(
            "{1}: the workbook is protected by a password: remove the password in the spreadsheet program "
            "(or save it as CSV)"),
        TrLater("{1}: {2} expands to more than a workbook can hold (over {3} MB, or more than {4} times its "
                "compressed size): refused as a possible ZIP bomb")};
    static const ArchiveRules kInvoices{
        limits::kInvoiceArchiveMembers,
        TrLater("{1}: the ZIP archive is damaged or incomplete: ask for it again, or give the folder of its "
                "files"),
        TrLater("{1}: the ZIP archive has more than {2} members: refused; give the invoices in several "
                "archives or in a folder"),
        TrLater(
            "{1}: the ZIP archive is protected by a password: unpack it and give the folder of its files"),
        TrLater("{1}: the archive expands to more than {4} times its size: refused as a possible ZIP bomb")};
    return holds == ZipArchive::Holds::Workbook ? kWorkbook : kInvoices;
}

}  // namespace

std::string ZipArchive::Where(std::string_view member) const {
    if (holds_ == Holds::Workbook || member.empty()) return file_.string();
    return file_.string() + ": " + std::string(member);
}

Failure ZipArchive::Damaged(std::string_view member) const {
    return Failure{Fill(Tr(RulesOf(holds_).damaged), {Where(member)})};
}

OrFailure<std::unique_ptr<ZipArchive>> ZipArchive::Open(const std::filesystem::path& file, Holds holds) {
    unzFile handle = unzOpen64(file.string().c_str());
    std::unique_ptr<ZipArchive> archive(new ZipArchive(handle, file, holds));
    if (handle == nullptr) return archive->Damaged();
    std::error_code error;
    archive->archive_bytes_ = std::filesystem::file_size(file, error);
    const ArchiveRules& rules = RulesOf(holds);
    for (int status = unzGoToFirstFile(handle); status == UNZ_OK; status = unzGoToNextFile(handle)) {
        if (archive->members_.size() == rules.members)
            return Failure{Fill(Tr(rules.too_many_members), {file.string(), Count(rules.members)})};
        auto name = CurrentMemberName(handle);
        unz64_file_pos place;
        if (!name || unzGetFilePos64(handle, &place) != UNZ_OK) return archive->Damaged();
        archive->members_.push_back(std::move(*name));
        archive->places_.push_back({place.pos_in_zip_directory, place.num_of_file});
    }
    if (archive->members_.empty()) return archive->Damaged();
    return archive;
}

ZipArchive::~ZipArchive() {
    if (handle_ != nullptr) unzClose(Handle(handle_));
}

bool ZipArchive::Has(std::string_view member) const {
    return std::find(members_.begin(), members_.end(), member) != members_.end();
}

OrFailure<bool> ZipArchive::Read(std::string_view member,
                                 const std::function<OrFailure<bool>(std::string_view piece)>& each) {
    unzFile handle = Handle(handle_);
    // Names with a NUL inside cannot be looked up (nor are they a workbook's).
    if (member.find('\0') != std::string_view::npos) return Damaged();
    if (unzLocateFile(handle, std::string(member).c_str(), 1) != UNZ_OK) return Damaged();
    return ReadCurrent(member, each);
}

OrFailure<bool> ZipArchive::ReadMember(std::size_t index,
                                       const std::function<OrFailure<bool>(std::string_view piece)>& each) {
    if (index >= places_.size()) return Damaged();
    const std::string& member = members_[index];
    unz64_file_pos place{places_[index].directory_offset, places_[index].number};
    if (unzGoToFilePos64(Handle(handle_), &place) != UNZ_OK) return Damaged(member);
    // each's failures are named as the archive's own are.
    return ReadCurrent(member, [this, &member, &each](std::string_view piece) -> OrFailure<bool> {
        auto taken = each(piece);
        if (auto* failure = std::get_if<Failure>(&taken))
            return Failure{Where(member) + ": " + failure->message};
        return taken;
    });
}

OrFailure<bool> ZipArchive::ReadCurrent(std::string_view member,
                                        const std::function<OrFailure<bool>(std::string_view piece)>& each) {
    unzFile handle = Handle(handle_);
    const ArchiveRules& rules = RulesOf(holds_);
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(handle, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return Damaged(member);
    if ((info.flag & kEncryptedFlag) != 0) return Failure{Fill(Tr(rules.encrypted), {Where(member)})};
    // A workbook may inflate to kInflatedBytes in all; an archive of
    // invoices to so many times its own size.
    const std::uint64_t inflated_most =
        holds_ == Holds::Workbook
            ? limits::kInflatedBytes
            : std::max(limits::kInvoiceArchiveFreeBytes, archive_bytes_ * limits::kInvoiceArchiveRatio);
    const auto too_large = [&] {
        return Failure{Fill(Tr(rules.too_large),
                            {Where(member), member, std::to_string(limits::kMemberBytes >> 20),
                             std::to_string(holds_ == Holds::Workbook ? limits::kInflateRatio
                                                                      : limits::kInvoiceArchiveRatio)})};
    };
    if (unzOpenCurrentFile(handle) != UNZ_OK) return Damaged(member);
    // The compressed bytes read so far, from the reader's position in the
    // archive: what the archive declares may be a lie.
    const ZPOS64_T compressed_start = unzGetCurrentFileZStreamPos64(handle);
    // One buffer for every member read: an archive of invoices has many small ones.
    if (buffer_.empty()) buffer_.resize(1 << 16);
    std::string& buffer = buffer_;
    std::uint64_t expanded = 0;
    OrFailure<bool> outcome = true;
    for (;;) {
        const int got = unzReadCurrentFile(handle, buffer.data(), static_cast<unsigned>(buffer.size()));
        if (got < 0) {
            outcome = Damaged(member);
            break;
        }
        if (got == 0) break;
        expanded += static_cast<std::uint64_t>(got);
        inflated_ += static_cast<std::uint64_t>(got);
        const std::uint64_t compressed =
            std::max<std::uint64_t>(unzGetCurrentFileZStreamPos64(handle) - compressed_start, 1);
        if (expanded > limits::kMemberBytes || inflated_ > inflated_most ||
            (expanded > limits::kRatioFreeBytes && expanded / compressed > limits::kInflateRatio)) {
            outcome = too_large();
            break;
        }
        outcome = each(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
        if (std::holds_alternative<Failure>(outcome)) break;
    }
    // The checksum is compared when the member is closed after its end.
    const int closed = unzCloseCurrentFile(handle);
    if (std::holds_alternative<bool>(outcome) && closed != UNZ_OK) return Damaged(member);
    return outcome;
}

}  // namespace corvella::cli
