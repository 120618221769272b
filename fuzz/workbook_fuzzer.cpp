// The workbook readers on any bytes: the first byte chooses how the rest
// reaches them, as a raw file (.xlsx or .ods: the ZIP container itself; a
// flat OpenDocument or XML Spreadsheet 2003 file) or as one member of a
// valid container whose other members are a small good workbook (the
// .xlsx sheet, its shared strings, its styles, its list of sheets; the .ods
// content). The sheet is made the items CSV, which is then read through as
// generate reads it. Rules checked: what the CSV holds stays within what
// the input and the limits allow (no number written in the file makes it
// grow); every piece of it is UTF-8; every row has at most the header's
// fields; every problem names the file.
#include <minizip/zip.h>

#include <string>
#include <utility>
#include <vector>

#include "input/workbook/workbook_items.h"
#include "input/workbook/workbook_reader.h"
#include "items_reading.h"

namespace {

using namespace corvella::cli;
using fuzzing::Require;

constexpr std::string_view kMain = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";

std::string XlsxWorkbook() {
    return "<?xml version=\"1.0\"?><workbook xmlns=\"" + std::string(kMain) +
           "\" xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
           "<sheet name=\"Itens\" sheetId=\"1\" r:id=\"rId1\"/><sheet name=\"Outra\" sheetId=\"2\" "
           "r:id=\"rId2\"/>"
           "</sheets></workbook>";
}
std::string XlsxRelationships() {
    return "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
           "relationships\"><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/>"
           "<Relationship Id=\"rId2\" Target=\"/xl/worksheets/sheet2.xml\"/></Relationships>";
}
std::string XlsxStrings() {
    std::string strings = "<?xml version=\"1.0\"?><sst xmlns=\"" + std::string(kMain) + "\">";
    for (const char* text : {"descricao", "ncm", "codigo", "gtin", "unidade", "valor_saida",
                             "valor_importado", "coeficiente", "Motor", "A-1", "UN"})
        strings += std::string("<si><t>") + text + "</t></si>";
    return strings + "</sst>";
}
std::string XlsxStyles() {
    return "<?xml version=\"1.0\"?><styleSheet xmlns=\"" + std::string(kMain) +
           "\"><numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"0.00%\"/></numFmts>"
           "<cellXfs count=\"3\"><xf numFmtId=\"0\"/><xf numFmtId=\"164\"/><xf numFmtId=\"14\"/></cellXfs>"
           "</styleSheet>";
}
std::string XlsxSheet() {
    std::string sheet =
        "<?xml version=\"1.0\"?><worksheet xmlns=\"" + std::string(kMain) + "\"><sheetData><row r=\"1\">";
    const char* columns = "ABCDEFGH";
    for (int c = 0; c < 8; ++c)
        sheet += std::string("<c r=\"") + columns[c] + "1\" t=\"s\"><v>" + std::to_string(c) + "</v></c>";
    sheet +=
        "</row><row r=\"2\"><c r=\"A2\" t=\"s\"><v>8</v></c><c r=\"B2\"><v>84073490</v></c>"
        "<c r=\"C2\" t=\"s\"><v>9</v></c><c r=\"E2\" t=\"s\"><v>10</v></c><c r=\"F2\"><v>100</v></c>"
        "<c r=\"G2\"><v>50.5</v></c><c r=\"H2\" s=\"1\"><v>0.505</v></c></row></sheetData></worksheet>";
    return sheet;
}
std::string OdsContent() {
    std::string content =
        "<?xml version=\"1.0\"?><office:document-content "
        "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body><office:spreadsheet>"
        "<table:table table:name=\"Itens\"><table:table-row>";
    for (const char* text :
         {"descricao", "ncm", "codigo", "gtin", "unidade", "valor_saida", "valor_importado", "coeficiente"})
        content += std::string("<table:table-cell office:value-type=\"string\"><text:p>") + text +
                   "</text:p></table:table-cell>";
    content +=
        "</table:table-row><table:table-row table:number-rows-repeated=\"2\">"
        "<table:table-cell office:value-type=\"string\"><text:p>Motor</text:p></table:table-cell>"
        "<table:table-cell office:value-type=\"float\" office:value=\"84073490\"/>"
        "<table:table-cell table:number-columns-repeated=\"3\"/>"
        "<table:table-cell office:value-type=\"percentage\" office:value=\"0.4\"/></table:table-row>"
        "</table:table></office:spreadsheet></office:body></office:document-content>";
    return content;
}

using Members = std::vector<std::pair<std::string, std::string>>;

void WriteZip(const std::filesystem::path& file, const Members& members) {
    zipFile zip = zipOpen64(file.c_str(), APPEND_STATUS_CREATE);
    if (zip == nullptr) fuzzing::Broken("the container cannot be made");
    for (const auto& [name, bytes] : members) {
        zipOpenNewFileInZip64(zip, name.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 1, 1);
        zipWriteInFileInZip(zip, bytes.data(), static_cast<unsigned>(bytes.size()));
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
}

Members XlsxMembers() {
    return {{"xl/workbook.xml", XlsxWorkbook()},       {"xl/_rels/workbook.xml.rels", XlsxRelationships()},
            {"xl/sharedStrings.xml", XlsxStrings()},   {"xl/styles.xml", XlsxStyles()},
            {"xl/worksheets/sheet1.xml", XlsxSheet()}, {"xl/worksheets/sheet2.xml", XlsxSheet()}};
}

// The input as a file the readers open; its name ends as the kind's; the
// bytes the readers may inflate it to (0: not known, a raw container).
struct Shaped {
    std::filesystem::path file;
    std::uint64_t expanded = 0;
    std::string sheet;
};

Shaped Shape(std::uint8_t mode, std::string_view fuzzed) {
    const std::string bytes(fuzzed);
    const auto replaced = [&](Members members, const std::string& name) {
        for (auto& member : members)
            if (member.first == name) member.second = bytes;
        std::uint64_t total = 0;
        for (const auto& member : members) total += member.second.size();
        return std::make_pair(members, total);
    };
    const auto container = [&](const std::string& name, Members members, const char* member) {
        auto [filled, total] = replaced(std::move(members), member);
        const std::filesystem::path file = fuzzing::ScratchFolder() / name;
        WriteZip(file, filled);
        return Shaped{file, total, ""};
    };
    switch (mode % 10) {
        case 0:
            return {fuzzing::ScratchFile("raw.xlsx", fuzzed), 0, ""};
        case 1:
            return {fuzzing::ScratchFile("raw.ods", fuzzed), 0, ""};
        case 2:
            return {fuzzing::ScratchFile("flat.fods", fuzzed), fuzzed.size(), ""};
        case 3:
            return container("sheet.xlsx", XlsxMembers(), "xl/worksheets/sheet1.xml");
        case 4:
            return container("strings.xlsx", XlsxMembers(), "xl/sharedStrings.xml");
        case 5:
            return container("styles.xlsx", XlsxMembers(), "xl/styles.xml");
        case 6: {
            Shaped shaped = container("list.xlsx", XlsxMembers(), "xl/workbook.xml");
            shaped.sheet = "2";
            return shaped;
        }
        case 7:
            return container("content.ods", {{"content.xml", OdsContent()}}, "content.xml");
        case 8: {
            // XML Spreadsheet 2003: its head, so that it is known for one.
            const std::string head =
                "<?xml version=\"1.0\"?><Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
                "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">";
            return {fuzzing::ScratchFile("sheet2003.xml", head + bytes), head.size() + fuzzed.size(), ""};
        }
        default: {
            const std::string head =
                "<?xml version=\"1.0\"?><office:document "
                "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:"
                "office:1.0\" office:mimetype=\"application/vnd.oasis.opendocument.spreadsheet\">";
            return {fuzzing::ScratchFile("flat2.fods", head + bytes), head.size() + fuzzed.size(), ""};
        }
    }
}

// What the CSV a sheet is made into may hold at most: the sheet's text
// (quoted, each quote doubled) and what repeats add, the empty fields
// between cells, a line end per row up to the last.
std::uint64_t MostCsvBytes(std::uint64_t expanded) {
    return 2 * (expanded + limits::kRepeatedBytes) + limits::kSheetPadding + limits::kSheetRows + 4096;
}

void ReadThrough(WorkbookItems& items, const std::filesystem::path& file) {
    auto adopted = TextStream::Adopt(items.csv, file, Encoding::Utf8, items.csv_bytes);
    items.csv = nullptr;
    if (std::holds_alternative<Failure>(adopted)) return;
    fuzzing::ReadItemsThrough(*std::get<std::unique_ptr<TextStream>>(adopted), true, DecimalMark::Comma);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const Shaped shaped = Shape(data[0], std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    const std::string head = [&] {
        std::string bytes(4096, '\0');
        std::FILE* in = std::fopen(shaped.file.c_str(), "rb");
        if (in == nullptr) fuzzing::Broken("the scratch file cannot be read");
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), in));
        std::fclose(in);
        return bytes;
    }();
    const WorkbookKind kind = DetectWorkbook(head, shaped.file);
    if (kind == WorkbookKind::None) return 0;
    auto converted = WorkbookToItemsCsv(shaped.file, kind, shaped.sheet);
    if (const auto* failure = std::get_if<Failure>(&converted)) {
        Require(!failure->message.empty(), "a refusal says why");
        return 0;
    }
    WorkbookItems& items = std::get<WorkbookItems>(converted);
    if (shaped.expanded != 0)
        Require(items.csv_bytes <= MostCsvBytes(shaped.expanded), "the CSV stays bounded");
    for (const std::string& problem : items.problems)
        Require(problem.starts_with(shaped.file.filename().string()), "a problem names the file");
    ReadThrough(items, shaped.file);
    return 0;
}
