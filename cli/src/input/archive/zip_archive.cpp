#include "input/archive/zip_archive.h"

#include <minizip/unzip.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "language/translation.h"
#include "platform/cli_platform.h"
#include "text/input_limits.h"
#include "text/input_open.h"

namespace corvella::cli {

namespace {

constexpr unsigned long kEncryptedFlag = 1;  // bit 0 of the general purpose flags
// A central directory entry's fixed part, before its name, extra field and comment.
constexpr std::uint64_t kDirectoryEntryBytes = 46;
// The end record's fixed part, and the most a comment after it may hold.
constexpr std::size_t kEndRecordBytes = 22;
constexpr std::size_t kCommentMost = 0xFFFF;

unzFile Handle(void* handle) { return static_cast<unzFile>(handle); }

// ---- minizip reads through the FILE* the regular-file opener gave ----------
voidpf OpenOpened(voidpf opaque, const void*, int) { return opaque; }
uLong ReadOpened(voidpf, voidpf stream, void* buffer, uLong size) {
    return static_cast<uLong>(std::fread(buffer, 1, size, static_cast<std::FILE*>(stream)));
}
uLong WriteNothing(voidpf, voidpf, const void*, uLong) { return 0; }
ZPOS64_T TellOpened(voidpf, voidpf stream) {
    const auto at = platform::TellFile(static_cast<std::FILE*>(stream));
    return at ? *at : static_cast<ZPOS64_T>(-1);
}
long SeekOpened(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    const int whence = origin == ZLIB_FILEFUNC_SEEK_CUR   ? SEEK_CUR
                       : origin == ZLIB_FILEFUNC_SEEK_END ? SEEK_END
                                                          : SEEK_SET;
    return platform::SeekFile(static_cast<std::FILE*>(stream), offset, whence) ? 0 : -1;
}
int CloseOpened(voidpf, voidpf stream) { return std::fclose(static_cast<std::FILE*>(stream)); }
int ErrorOf(voidpf, voidpf stream) { return std::ferror(static_cast<std::FILE*>(stream)); }

std::uint64_t LittleEndian(const unsigned char* bytes, int count) {
    std::uint64_t value = 0;
    for (int i = count - 1; i >= 0; --i) value = value << 8 | bytes[i];
    return value;
}

// Where the central directory ends by the archive's own end record (its
// offset plus its size, as the zip64 record gives them when there is one),
// found as minizip finds it: the last end record in the file's tail.
// Nothing when there is no end record.
std::optional<std::uint64_t> DeclaredDirectoryEnd(std::FILE* file) {
    if (!platform::SeekFile(file, 0, SEEK_END)) return std::nullopt;
    const auto size = platform::TellFile(file);
    if (!size || *size < kEndRecordBytes) return std::nullopt;
    const std::uint64_t tail_bytes = std::min<std::uint64_t>(*size, kEndRecordBytes + kCommentMost + 20);
    std::string tail(static_cast<std::size_t>(tail_bytes), '\0');
    if (!platform::SeekFile(file, *size - tail_bytes, SEEK_SET) ||
        std::fread(tail.data(), 1, tail.size(), file) != tail.size())
        return std::nullopt;
    const std::size_t end = tail.rfind(std::string_view("PK\x05\x06", 4));
    if (end == std::string::npos || end + kEndRecordBytes > tail.size()) return std::nullopt;
    const auto* record = reinterpret_cast<const unsigned char*>(tail.data() + end);
    std::uint64_t directory_bytes = LittleEndian(record + 12, 4);
    std::uint64_t directory_offset = LittleEndian(record + 16, 4);
    // A zip64 locator just before the end record points at the zip64 end
    // record, which holds the sizes in 64 bits.
    const std::size_t locator = tail.rfind(std::string_view("PK\x06\x07", 4), end);
    if (locator != std::string::npos && locator + 20 <= tail.size()) {
        const auto* found = reinterpret_cast<const unsigned char*>(tail.data() + locator);
        std::array<unsigned char, 56> zip64{};
        if (platform::SeekFile(file, LittleEndian(found + 8, 8), SEEK_SET) &&
            std::fread(zip64.data(), 1, zip64.size(), file) == zip64.size() &&
            std::memcmp(zip64.data(), "PK\x06\x06", 4) == 0) {
            directory_bytes = LittleEndian(zip64.data() + 40, 8);
            directory_offset = LittleEndian(zip64.data() + 48, 8);
        }
    }
    if (directory_offset > UINT64_MAX - directory_bytes) return std::nullopt;
    return directory_offset + directory_bytes;
}

// The current member's name, read to its declared length (minizip leaves a
// name that fills the buffer unterminated), and its entry's size in the
// central directory; nothing when it cannot be read or the name is longer
// than any member's.
struct Entry {
    std::string name;
    std::uint64_t directory_bytes;
};
std::optional<Entry> CurrentEntry(unzFile handle, std::size_t name_most) {
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(handle, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
        info.size_filename > name_most)
        return std::nullopt;
    std::string name(info.size_filename + 1, '\0');
    if (unzGetCurrentFileInfo64(handle, &info, name.data(), static_cast<uLong>(name.size()), nullptr, 0,
                                nullptr, 0) != UNZ_OK)
        return std::nullopt;
    name.resize(info.size_filename);
    return Entry{std::move(name),
                 kDirectoryEntryBytes + info.size_filename + info.size_file_extra + info.size_file_comment};
}

}  // namespace

std::string ZipArchive::Where(std::string_view member) const {
    if (!rules_.words.failures_name_the_member || member.empty()) return file_.string();
    return file_.string() + ": " + std::string(member);
}

Failure ZipArchive::Damaged(std::string_view member) const {
    return Failure{Fill(Tr(rules_.words.damaged), {Where(member)})};
}

OrFailure<std::unique_ptr<ZipArchive>> ZipArchive::Open(const std::filesystem::path& file,
                                                        const ZipRules& rules) {
    auto opened = OpenInput(file);
    if (auto* failure = std::get_if<Failure>(&opened)) return *failure;
    std::FILE* stream = std::get<std::FILE*>(opened);
    const auto directory_end = DeclaredDirectoryEnd(stream);
    // minizip owns the stream from here, and closes it however it ends.
    zlib_filefunc64_def functions{OpenOpened, ReadOpened,  WriteNothing, TellOpened,
                                  SeekOpened, CloseOpened, ErrorOf,      stream};
    unzFile handle = unzOpen2_64(file.string().c_str(), &functions);
    std::unique_ptr<ZipArchive> archive(new ZipArchive(handle, file, rules));
    if (handle == nullptr || !directory_end) return archive->Damaged();
    auto listed_end = archive->List();
    if (auto* failure = std::get_if<Failure>(&listed_end)) return *failure;
    // The entries must fill the directory to the end its end record
    // declares: an entry that cannot be read, or an end record that counts
    // fewer entries than there are, stops the listing short of it.
    if (archive->members_.empty() || std::get<std::uint64_t>(listed_end) != *directory_end)
        return archive->Damaged();
    return archive;
}

OrFailure<std::uint64_t> ZipArchive::List() {
    unzFile handle = Handle(handle_);
    const ZipLimits& most = rules_.limits;
    std::uint64_t name_bytes = 0, listed_end = 0;
    int status = unzGoToFirstFile(handle);
    for (; status == UNZ_OK; status = unzGoToNextFile(handle)) {
        if (members_.size() == most.members)
            return Failure{Fill(Tr(rules_.words.too_many_members), {file_.string(), Count(most.members)})};
        auto entry = CurrentEntry(handle, limits::kZipNameBytes);
        unz64_file_pos place;
        if (!entry || unzGetFilePos64(handle, &place) != UNZ_OK) return Damaged();
        name_bytes += entry->name.size();
        if (name_bytes > most.name_bytes)
            return Failure{Fill(Tr(rules_.words.names_too_long),
                                {file_.string(), std::to_string(most.name_bytes >> 20)})};
        listed_end = place.pos_in_zip_directory + entry->directory_bytes;
        members_.push_back(std::move(entry->name));
        places_.push_back({place.pos_in_zip_directory, place.num_of_file});
    }
    // minizip lists an archive whose end record counts 65,535 entries (the
    // count a writer leaves there for more) until an entry fails to read:
    // whether the listing is whole is told by where it ended (Open).
    if (status != UNZ_END_OF_LIST_OF_FILE && status != UNZ_BADZIPFILE) return Damaged();
    return listed_end;
}

ZipArchive::~ZipArchive() {
    if (handle_ != nullptr) unzClose(Handle(handle_));
}

bool ZipArchive::Has(std::string_view member) const {
    return std::find(members_.begin(), members_.end(), member) != members_.end();
}

OrFailure<bool> ZipArchive::Read(std::string_view member,
                                 const std::function<OrFailure<bool>(std::string_view piece)>& each) {
    const auto found = std::find(members_.begin(), members_.end(), member);
    if (found == members_.end()) return Damaged();
    return ReadMember(static_cast<std::size_t>(found - members_.begin()), each);
}

OrFailure<bool> ZipArchive::ReadMember(std::size_t index,
                                       const std::function<OrFailure<bool>(std::string_view piece)>& each) {
    if (index >= places_.size()) return Damaged();
    const std::string& member = members_[index];
    unz64_file_pos place{places_[index].directory_offset, places_[index].number};
    if (unzGoToFilePos64(Handle(handle_), &place) != UNZ_OK) return Damaged(member);
    if (!rules_.words.failures_name_the_member) return ReadCurrent(index, each);
    // each's failures are named as the archive's own are.
    return ReadCurrent(index, [this, &member, &each](std::string_view piece) -> OrFailure<bool> {
        auto taken = each(piece);
        if (auto* failure = std::get_if<Failure>(&taken))
            return Failure{Where(member) + ": " + failure->message};
        return taken;
    });
}

bool ZipArchive::ClaimData(std::size_t index, std::uint64_t start, std::uint64_t end) {
    if (end <= start) return true;  // an empty member takes no room
    auto next = data_read_.lower_bound(start);
    if (next != data_read_.end() && next->first == start && next->second.end == end &&
        next->second.member == index)
        return true;  // the same member read again
    if (next != data_read_.end() && next->first < end) return false;
    if (next != data_read_.begin() && std::prev(next)->second.end > start) return false;
    data_read_.emplace(start, DataRead{end, index});
    return true;
}

OrFailure<bool> ZipArchive::ReadCurrent(std::size_t index,
                                        const std::function<OrFailure<bool>(std::string_view piece)>& each) {
    const std::string_view member = members_[index];
    unzFile handle = Handle(handle_);
    const ZipLimits& limits = rules_.limits;
    unz_file_info64 info;
    if (unzGetCurrentFileInfo64(handle, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK)
        return Damaged(member);
    if ((info.flag & kEncryptedFlag) != 0) return Failure{Fill(Tr(rules_.words.encrypted), {Where(member)})};
    const auto too_large = [&] {
        return Failure{
            Fill(Tr(rules_.words.too_large),
                 {Where(member), member, std::to_string(limits.member_bytes >> 20),
                  std::to_string(limits.total_ratio != 0 ? limits.total_ratio : limits.member_ratio)})};
    };
    if (unzOpenCurrentFile(handle) != UNZ_OK) return Damaged(member);
    // The compressed bytes read so far, from the reader's position in the
    // archive: what the archive declares may be a lie. Two members whose
    // data overlap would let a few compressed bytes inflate many times.
    const ZPOS64_T compressed_start = unzGetCurrentFileZStreamPos64(handle);
    if (info.compressed_size > UINT64_MAX - compressed_start ||
        !ClaimData(index, compressed_start, compressed_start + info.compressed_size)) {
        unzCloseCurrentFile(handle);
        return Damaged(member);
    }
    // One buffer for every member read: an archive of invoices has many small ones.
    if (buffer_.empty()) buffer_.resize(1 << 16);
    std::string& buffer = buffer_;
    std::uint64_t expanded = 0, compressed = 0;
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
        compressed = std::max<std::uint64_t>(unzGetCurrentFileZStreamPos64(handle) - compressed_start, 1);
        const std::uint64_t compressed_in_all = compressed_ + compressed;
        if (expanded > limits.member_bytes || inflated_ > limits.total_bytes ||
            (expanded > limits.member_ratio_free && expanded / compressed > limits.member_ratio) ||
            (limits.total_ratio != 0 && inflated_ > limits.total_ratio_free &&
             inflated_ / compressed_in_all > limits.total_ratio)) {
            outcome = too_large();
            break;
        }
        outcome = each(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
        if (std::holds_alternative<Failure>(outcome)) break;
    }
    compressed_ += compressed;
    // The checksum is compared when the member is closed after its end.
    const int closed = unzCloseCurrentFile(handle);
    if (std::holds_alternative<bool>(outcome) && closed != UNZ_OK) return Damaged(member);
    return outcome;
}

}  // namespace corvella::cli
