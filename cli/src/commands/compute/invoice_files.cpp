#include "commands/compute/invoice_files.h"

#include <algorithm>
#include <filesystem>

#include "input/input_file.h"
#include "input/nfe/nfe_reader.h"
#include "input/workbook/zip_archive.h"
#include "language/translation.h"
#include "text/text_helpers.h"

namespace corvella::cli {

namespace fs = std::filesystem;

namespace {

bool EndsWithIgnoringCase(std::string_view name, std::string_view suffix) {
    return name.size() >= suffix.size() && AsciiLower(name.substr(name.size() - suffix.size())) == suffix;
}

using EachDocument = std::function<OrFailure<bool>(const std::string&, std::string_view)>;

OrFailure<bool> ReadZip(const fs::path& file, const EachDocument& each) {
    auto opened = ZipArchive::Open(file, ZipArchive::Holds::Invoices);
    if (auto* failure = std::get_if<Failure>(&opened)) return *failure;
    ZipArchive& zip = *std::get<std::unique_ptr<ZipArchive>>(opened);
    const std::vector<std::string>& members = zip.Members();
    // In name order, each found by its place in the archive.
    std::vector<std::size_t> order;
    for (std::size_t index = 0; index < members.size(); ++index)
        if (EndsWithIgnoringCase(members[index], ".xml")) order.push_back(index);
    std::sort(order.begin(), order.end(),
              [&members](std::size_t a, std::size_t b) { return members[a] < members[b]; });
    std::string bytes;
    for (const std::size_t index : order) {
        const std::string& member = members[index];
        bytes.clear();
        auto read = zip.ReadMember(index, [&bytes](std::string_view piece) -> OrFailure<bool> {
            if (bytes.size() + piece.size() > kNfeDocumentBytes)
                return Failure{
                    Fill(Tr("larger than any NF-e ({1} MB)"), {std::to_string(kNfeDocumentBytes >> 20)})};
            bytes += piece;
            return true;
        });
        if (std::holds_alternative<Failure>(read)) return read;  // naming the archive and the member
        auto done = each(file.string() + ": " + member, bytes);
        if (std::holds_alternative<Failure>(done)) return done;
    }
    return true;
}

}  // namespace

OrFailure<std::vector<std::string>> InvoiceFiles(const std::vector<std::string>& paths) {
    std::vector<std::string> files;
    for (const std::string& given : paths) {
        std::error_code error;
        if (!fs::is_directory(given, error)) {
            files.push_back(given);
            continue;
        }
        std::vector<std::string> found;
        for (fs::recursive_directory_iterator entry(given, error), end; !error && entry != end;
             entry.increment(error)) {
            const std::string name = entry->path().filename().string();
            if (entry->is_regular_file(error) &&
                (EndsWithIgnoringCase(name, ".xml") || EndsWithIgnoringCase(name, ".zip")))
                found.push_back(entry->path().string());
        }
        if (error) return Failure{Fill(Tr("{1}: cannot be read: {2}"), {given, error.message()})};
        std::sort(found.begin(), found.end());
        files.insert(files.end(), found.begin(), found.end());
    }
    return files;
}

OrFailure<bool> ForEachXmlDocument(const std::string& file, const EachDocument& each) {
    if (EndsWithIgnoringCase(file, ".zip")) return ReadZip(file, each);
    auto bytes = ReadFileBytes(file, kNfeDocumentBytes);
    if (auto* failure = std::get_if<Failure>(&bytes)) return *failure;
    return each(file, std::get<std::string>(bytes));
}

}  // namespace corvella::cli
