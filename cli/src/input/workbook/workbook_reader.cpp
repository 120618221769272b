#include "input/workbook/workbook_reader.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "input/workbook/workbook_parts.h"
#include "text/input_open.h"
#include "text/translation.h"

namespace corvella::cli {

namespace {

constexpr std::string_view kZipMagic = "PK\x03\x04";
constexpr std::string_view kOle2Magic = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";

// An encrypted OpenDocument file keeps its manifest readable and says there
// how each part is encrypted.
class EncryptionFinder : public XmlHandler {
  public:
    bool encrypted = false;
    void Start(std::string_view element, const char**) override {
        if (element == "encryption-data") encrypted = true;
    }
    void End(std::string_view) override {}
    void Text(std::string_view) override {}
};

Failure PasswordProtected(const std::filesystem::path& file) {
    return Failure{Fill(Tr("{1}: the workbook is protected by a password: remove the password in the "
                           "spreadsheet program (or save it as CSV)"),
                        {file.string()})};
}

}  // namespace

WorkbookKind DetectWorkbook(std::string_view head, const std::filesystem::path& file) {
    if (head.starts_with(kOle2Magic)) return WorkbookKind::LegacyOrEncrypted;
    if (head.starts_with(kZipMagic)) {
        std::string extension = file.extension().string();
        for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (extension == ".ods" || extension == ".ots") return WorkbookKind::OpenDocument;
        return WorkbookKind::OfficeOpenXml;  // .xlsx, .xlsm, .xltx, or a ZIP whose parts will tell
    }
    // The single-file XML forms: flat OpenDocument, Excel's XML Spreadsheet 2003.
    if (head.find("<office:document") != std::string_view::npos &&
        head.find("opendocument") != std::string_view::npos)
        return WorkbookKind::FlatOpenDocument;
    if (head.find("urn:schemas-microsoft-com:office:spreadsheet") != std::string_view::npos &&
        head.find("<Workbook") != std::string_view::npos)
        return WorkbookKind::SpreadsheetXml;
    return WorkbookKind::None;
}

OrFailure<bool> ParseMember(ZipArchive& archive, const std::filesystem::path& file, std::string_view member,
                            XmlHandler& handler) {
    XmlStream xml(handler);
    auto read = archive.Read(member, [&](std::string_view piece) { return xml.Feed(piece, false); });
    if (std::holds_alternative<bool>(read)) read = xml.Feed({}, true);
    if (const auto* failure = std::get_if<Failure>(&read)) {
        if (failure->message.starts_with(file.string())) return *failure;  // the archive's own
        return Failure{Fill("{1}: {2}: {3}", {file.string(), member, failure->message})};
    }
    return true;
}

OrFailure<bool> ParseFile(const std::filesystem::path& file, XmlHandler& handler) {
    auto opened = OpenInput(file);
    if (const auto* failure = std::get_if<Failure>(&opened)) return *failure;
    std::FILE* stream = std::get<std::FILE*>(opened);
    XmlStream xml(handler);
    std::string buffer(1 << 16, '\0');
    OrFailure<bool> outcome = true;
    for (std::size_t got; std::holds_alternative<bool>(outcome) &&
                          (got = std::fread(buffer.data(), 1, buffer.size(), stream)) > 0;)
        outcome = xml.Feed(std::string_view(buffer.data(), got), false);
    const bool read_error = std::ferror(stream) != 0;
    std::fclose(stream);
    if (read_error) return Failure{Fill(Tr("{1}: cannot be read"), {file.string()})};
    if (std::holds_alternative<bool>(outcome)) outcome = xml.Feed({}, true);
    if (const auto* failure = std::get_if<Failure>(&outcome))
        return Failure{Fill("{1}: {2}", {file.string(), failure->message})};
    return true;
}

OrFailure<SheetChoice> ChooseSheet(const std::filesystem::path& file, const std::vector<std::string>& names,
                                   const std::string& wanted) {
    SheetChoice choice;
    choice.all = names;
    if (names.empty()) return Failure{Fill(Tr("{1}: the workbook has no sheet"), {file.string()})};
    std::size_t number = 0;
    if (wanted.empty()) {
        number = 1;
    } else {
        for (std::size_t i = 0; i < names.size() && number == 0; ++i)
            if (names[i] == wanted) number = i + 1;
        if (number == 0 && wanted.find_first_not_of("0123456789") == std::string::npos && wanted.size() < 6) {
            const std::size_t given = static_cast<std::size_t>(std::stoul(wanted));
            if (given >= 1 && given <= names.size()) number = given;
        }
    }
    if (number == 0) {
        std::string listed;
        for (const std::string& name : names) listed += (listed.empty() ? "\"" : ", \"") + name + "\"";
        return Failure{Fill(Tr("{1}: the workbook has no sheet \"{2}\"; its sheets are {3}"),
                            {file.string(), wanted, listed})};
    }
    choice.number = number;
    choice.name = names[number - 1];
    return choice;
}

bool SheetsAsTheyCome::Next(std::string name) {
    names_.push_back(std::move(name));
    if (chosen_ != 0) return false;
    const bool by_name = !wanted_.empty() && names_.back() == wanted_;
    const bool by_number = wanted_.empty() ? names_.size() == 1 : wanted_ == std::to_string(names_.size());
    if (by_name || by_number) chosen_ = names_.size();
    return chosen_ == names_.size();
}

OrFailure<SheetChoice> SheetsAsTheyCome::Choice(const std::filesystem::path& file) const {
    auto chosen = ChooseSheet(file, names_, chosen_ != 0 ? names_[chosen_ - 1] : wanted_);
    if (auto* choice = std::get_if<SheetChoice>(&chosen)) choice->number = chosen_;
    return chosen;
}

OrFailure<SheetChoice> ReadWorkbook(const std::filesystem::path& file, WorkbookKind kind,
                                    const std::string& sheet, CellSink& sink) {
    if (kind == WorkbookKind::LegacyOrEncrypted) {
        return Failure{
            Fill(Tr("{1}: is a legacy Excel workbook (.xls) or one protected by a password: save it "
                    "in the spreadsheet program as .xlsx (without a password) or as CSV"),
                 {file.string()})};
    }
    if (kind == WorkbookKind::SpreadsheetXml) return ReadSpreadsheetXml(file, sheet, sink);
    if (kind == WorkbookKind::FlatOpenDocument) {
        return ReadOds([&](XmlHandler& handler) { return ParseFile(file, handler); }, file, sheet, sink);
    }
    if (auto checked = CheckInput(file); std::holds_alternative<Failure>(checked))
        return std::get<Failure>(checked);
    auto opened = ZipArchive::Open(file);
    if (const auto* failure = std::get_if<Failure>(&opened)) return *failure;
    ZipArchive& archive = *std::get<std::unique_ptr<ZipArchive>>(opened);
    const ParseContent content = [&](XmlHandler& handler) -> OrFailure<bool> {
        if (!archive.Has("content.xml"))
            return Failure{Fill(Tr("{1}: the workbook is damaged: it has no content.xml"), {file.string()})};
        return ParseMember(archive, file, "content.xml", handler);
    };
    if (kind == WorkbookKind::OpenDocument) {
        if (archive.Has("META-INF/manifest.xml")) {
            EncryptionFinder manifest;
            if (auto parsed = ParseMember(archive, file, "META-INF/manifest.xml", manifest);
                std::holds_alternative<Failure>(parsed))
                return std::get<Failure>(parsed);
            if (manifest.encrypted) return PasswordProtected(file);
        }
        return ReadOds(content, file, sheet, sink);
    }
    if (!archive.Has("xl/workbook.xml")) {
        if (archive.Has("content.xml")) return ReadOds(content, file, sheet, sink);
        return Failure{Fill(Tr("{1}: is a ZIP file, not a workbook the program reads (.xlsx or .ods)"),
                            {file.string()})};
    }
    return ReadXlsx(archive, file, sheet, sink);
}

}  // namespace corvella::cli
