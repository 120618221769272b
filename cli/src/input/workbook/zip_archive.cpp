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

}  // namespace

Failure ZipArchive::Damaged() const {
    return Failure{Fill(Tr("{1}: the workbook is damaged or incomplete (its ZIP container cannot be read): "
                           "open it in the spreadsheet program and save it again"),
                        {file_.string()})};
}

OrFailure<std::unique_ptr<ZipArchive>> ZipArchive::Open(const std::filesystem::path& file) {
    unzFile handle = unzOpen64(file.string().c_str());
    std::unique_ptr<ZipArchive> archive(new ZipArchive(handle, file));
    if (handle == nullptr) return archive->Damaged();
    for (int status = unzGoToFirstFile(handle); status == UNZ_OK; status = unzGoToNextFile(handle)) {
        if (archive->members_.size() == limits::kZipMembers) {
            return Failure{Fill(Tr("{1}: the ZIP container has more than {2} members, which no workbook has: "
                                   "refused"),
                                {file.string(), Count(limits::kZipMembers)})};
        }
        auto name = CurrentMemberName(handle);
        if (!name) return archive->Damaged();
        archive->members_.push_back(std::move(*name));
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
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(handle, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return Damaged();
    if ((info.flag & kEncryptedFlag) != 0) {
        return Failure{Fill(Tr("{1}: the workbook is protected by a password: remove the password in the "
                               "spreadsheet program (or save it as CSV)"),
                            {file_.string()})};
    }
    const auto too_large = [&] {
        return Failure{Fill(Tr("{1}: {2} expands to more than a workbook can hold (over {3} MB, or more than "
                               "{4} times its compressed size): refused as a possible ZIP bomb"),
                            {file_.string(), member, std::to_string(limits::kMemberBytes >> 20),
                             std::to_string(limits::kInflateRatio)})};
    };
    if (unzOpenCurrentFile(handle) != UNZ_OK) return Damaged();
    // The compressed bytes read so far, from the reader's position in the
    // archive: what the archive declares may be a lie.
    const ZPOS64_T compressed_start = unzGetCurrentFileZStreamPos64(handle);
    std::string buffer(1 << 16, '\0');
    std::uint64_t expanded = 0;
    OrFailure<bool> outcome = true;
    for (;;) {
        const int got = unzReadCurrentFile(handle, buffer.data(), static_cast<unsigned>(buffer.size()));
        if (got < 0) {
            outcome = Damaged();
            break;
        }
        if (got == 0) break;
        expanded += static_cast<std::uint64_t>(got);
        inflated_ += static_cast<std::uint64_t>(got);
        const std::uint64_t compressed =
            std::max<std::uint64_t>(unzGetCurrentFileZStreamPos64(handle) - compressed_start, 1);
        if (expanded > limits::kMemberBytes || inflated_ > limits::kInflatedBytes ||
            (expanded > limits::kRatioFreeBytes && expanded / compressed > limits::kInflateRatio)) {
            outcome = too_large();
            break;
        }
        outcome = each(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
        if (std::holds_alternative<Failure>(outcome)) break;
    }
    // The checksum is compared when the member is closed after its end.
    const int closed = unzCloseCurrentFile(handle);
    if (std::holds_alternative<bool>(outcome) && closed != UNZ_OK) return Damaged();
    return outcome;
}

}  // namespace corvella::cli
