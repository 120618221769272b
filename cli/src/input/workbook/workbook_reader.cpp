#include "input/workbook/workbook_reader.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "input/workbook/workbook_formats.h"
#include "language/translation.h"
#include "text/input_limits.h"
#include "text/input_open.h"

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

const ZipRules& WorkbookZipRules() {
    static const ZipRules kRules{
        {limits::kZipMembers, limits::kZipNameTotalBytes, limits::kMemberBytes, limits::kInflateRatio,
         limits::kRatioFreeBytes, limits::kInflatedBytes, 0, 0},
        {TrLater("{1}: the workbook is damaged or incomplete (its ZIP container cannot be read): open it in "
                 "the spreadsheet program and save it again"),
         TrLater("{1}: the ZIP container has more than {2} members, which no workbook has: refused"),
         TrLater("{1}: the workbook is protected by a password: remove the password in the spreadsheet "
                 "program (or save it as CSV)"),
         TrLater("{1}: {2} expands to more than a workbook can hold (over {3} MB, or more than {4} times its "
                 "compressed size): refused as a possible ZIP bomb"),
         TrLater("{1}: the names of the ZIP container's members take more than {2} MB, which no workbook's "
                 "do: refused"),
         false}};
    return kRules;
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
    auto opened = ZipArchive::Open(file, WorkbookZipRules());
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
