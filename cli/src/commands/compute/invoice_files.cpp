/*
 * Finds the XML documents behind the paths the user gave and hands each to a callback as a name
 * and its bytes. InvoiceFiles first expands folders into a flat list of files; ForEachXmlDocument
 * then takes one file of that list and reads it directly or, for a ZIP archive, member by member
 * through ReadZip. KindOfDocumentFile decides by extension at each of these steps. Documents are
 * held in memory one at a time, and a failure from reading or from the callback ends the walk.
 */
#include "commands/compute/invoice_files.h"

#include <algorithm>
#include <filesystem>

#include "input/archive/zip_archive.h"
#include "input/input_file.h"
#include "input/nfe/nfe_reader.h"
#include "language/translation.h"
#include "text/input_limits.h"
#include "text/text_helpers.h"

namespace corvella::cli {

namespace fs = std::filesystem;

namespace {

// Only the name is lowered, so the suffix must be given in lower case: "NOTA.XML" matches ".xml",
// but nothing would match ".XML".
bool EndsWithIgnoringCase(std::string_view name, std::string_view suffix) {
    return name.size() >= suffix.size() && AsciiLower(name.substr(name.size() - suffix.size())) == suffix;
}

// An archive of a year's invoices: many small members, and what they
// inflate to counted against the compressed bytes read.
const ZipRules& InvoiceZipRules() {
    // Built once and kept for the whole run, since it is returned by reference. The values are
    // positional and must keep the order in which ZipRules declares its fields.
    static const ZipRules kRules{
        {limits::kInvoiceArchiveMembers, limits::kZipNameTotalBytes, limits::kMemberBytes,
         limits::kInflateRatio, limits::kRatioFreeBytes, UINT64_MAX, limits::kInvoiceArchiveRatio,
         limits::kInvoiceArchiveFreeBytes},
        {TrLater("{1}: the ZIP archive is damaged or incomplete: ask for it again, or give the folder of its "
                 "files"),
         TrLater("{1}: the ZIP archive has more than {2} members: refused; give the invoices in several "
                 "archives or in a folder"),
         TrLater(
             "{1}: the ZIP archive is protected by a password: unpack it and give the folder of its files"),
         TrLater("{1}: the archive expands to more than {4} times its size: refused as a possible ZIP bomb"),
         TrLater("{1}: the names of the ZIP archive's members take more than {2} MB: refused; give the "
                 "invoices in several archives or in a folder"),
         true}};
    return kRules;
}

// Picks the members to read from the list of names first, then inflates them one after another
// into a single buffer.
OrFailure<ArchiveSkips> ReadZip(const fs::path& file, const EachDocument& each) {
    auto opened = ZipArchive::Open(file, InvoiceZipRules());
    if (auto* failure = std::get_if<Failure>(&opened)) return *failure;
    ZipArchive& zip = *std::get<std::unique_ptr<ZipArchive>>(opened);
    const std::vector<std::string>& members = zip.Members();
    ArchiveSkips skips;
    // In name order, each found by its place in the archive.
    std::vector<std::size_t> order;
    for (std::size_t index = 0; index < members.size(); ++index) {
        switch (KindOfDocumentFile(members[index])) {
            case DocumentFile::Xml:
                order.push_back(index);
                break;
            case DocumentFile::Zip:
                ++skips.nested_archives;  // not opened: an archive in an archive is unpacked by hand
                break;
            case DocumentFile::Other:
                break;
        }
    }
    // Places are sorted rather than names because ReadMember takes a place. Two members with the
    // same name both stay in the list and are both read.
    std::sort(order.begin(), order.end(),
              [&members](std::size_t a, std::size_t b) { return members[a] < members[b]; });
    std::string bytes;
    for (const std::size_t index : order) {
        const std::string& member = members[index];
        // The buffer is reused, so the view handed to each is good only during that call; a
        // callback that needs the bytes later must copy them.
        bytes.clear();
        auto read = zip.ReadMember(index, [&bytes](std::string_view piece) -> OrFailure<bool> {
            // Checked before the piece is added, so the buffer never grows past the limit,
            // whatever size the member turns out to have. A document of exactly the limit is
            // accepted.
            if (bytes.size() + piece.size() > kNfeDocumentBytes)
                return Failure{
                    // Shifting by 20 bits turns bytes into whole MB: 4194304 becomes 4.
                    Fill(Tr("larger than any NF-e ({1} MB)"), {std::to_string(kNfeDocumentBytes >> 20)})};
            bytes += piece;
            return true;
        });
        if (auto* failure = std::get_if<Failure>(&read))
            return *failure;  // naming the archive and the member
        auto done = each(file.string() + ": " + member, bytes);
        if (auto* failure = std::get_if<Failure>(&done)) return *failure;
    }
    return skips;
}

}  // namespace

DocumentFile KindOfDocumentFile(std::string_view name) {
    if (EndsWithIgnoringCase(name, ".xml")) return DocumentFile::Xml;
    if (EndsWithIgnoringCase(name, ".zip")) return DocumentFile::Zip;
    return DocumentFile::Other;
}

OrFailure<std::vector<std::string>> InvoiceFiles(const std::vector<std::string>& paths) {
    std::vector<std::string> files;
    for (const std::string& given : paths) {
        std::error_code error;
        // Anything that is not a folder, even a path that does not exist, is passed on as given,
        // whatever its extension. A missing file therefore fails later, when ForEachXmlDocument
        // reads it.
        if (!fs::is_directory(given, error)) {
            files.push_back(given);
            continue;
        }
        std::vector<std::string> found;
        for (fs::recursive_directory_iterator entry(given, error), end; !error && entry != end;
             entry.increment(error)) {
            if (entry->is_regular_file(error) &&
                KindOfDocumentFile(entry->path().filename().string()) != DocumentFile::Other)
                found.push_back(entry->path().string());
        }
        // The loop also ends when opening or advancing fails, so this tells a folder read to its
        // end from one cut short; a partial list is not returned.
        if (error) return Failure{Fill(Tr("{1}: cannot be read: {2}"), {given, error.message()})};
        // Each folder is sorted by itself, so the order of the given paths holds. A file reached
        // by two paths is listed twice, and Gathering then counts the second copy of an invoice as
        // repeated.
        std::sort(found.begin(), found.end());
        files.insert(files.end(), found.begin(), found.end());
    }
    return files;
}

OrFailure<ArchiveSkips> ForEachXmlDocument(const std::string& file, const EachDocument& each) {
    if (KindOfDocumentFile(file) == DocumentFile::Zip) return ReadZip(file, each);
    // Any name not ending in .zip is read as one document, under the same size limit as an
    // archive's member.
    auto bytes = ReadFileBytes(file, kNfeDocumentBytes);
    if (auto* failure = std::get_if<Failure>(&bytes)) return *failure;
    auto done = each(file, std::get<std::string>(bytes));
    if (auto* failure = std::get_if<Failure>(&done)) return *failure;
    return ArchiveSkips{};
}

}  // namespace corvella::cli
