/*
 * Decides from a file's first bytes and extension how its table can be read, and returns a text
 * stream over it. Formats in the refusal table, and workbook names without workbook bytes, are
 * turned away first; then a workbook is converted to a CSV that becomes the stream, and whatever
 * remains is opened as text. Callers have two outcomes to check besides success: a Failure, or,
 * once a workbook has been converted, an OpenedItems with problems and no stream, which still
 * carries the sheet names and notes.
 */
#include "input/items_file.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>

#include "input/input_file.h"
#include "input/workbook/workbook_items.h"
#include "language/translation.h"
#include "platform/cli_platform.h"
#include "text/text_helpers.h"

namespace corvella::cli {

namespace fs = std::filesystem;

namespace {

// The formats spreadsheet programs offer that cannot give the table back
// exactly, known by their first bytes or their extension.
struct OtherFormat {
    const char* name;
    // Gets both the head and the extension, though each test in the table uses just one of them.
    // The extension must come in lower case, as OpenTableFile passes it.
    bool (*is)(std::string_view head, const std::string& extension);
};

const std::array<OtherFormat, 5> kOtherFormats = {{
    {"SYLK (.slk)", [](std::string_view head, const std::string&) { return head.starts_with("ID;"); }},
    {"DIF (.dif)",
     [](std::string_view head, const std::string&) {
         return head.starts_with("TABLE\r\n0,1") || head.starts_with("TABLE\n0,1");
     }},
    {"HTML",
     [](std::string_view head, const std::string&) {
         // Tags may be in any case, so a lowered copy of the start is compared.
         const std::string lower = AsciiLower(head.substr(0, 256));
         // The argument is a set of characters, so the three bytes of a UTF-8 byte order mark are
         // skipped along with blanks: after a mark and a newline, "<HTML>" is found at 4.
         const std::size_t start = lower.find_first_not_of(" \t\r\n\xEF\xBB\xBF");
         // A head of nothing but blanks gives npos, and substr(npos) would throw; the empty text
         // simply matches none of the prefixes.
         const std::string_view text =
             start == std::string::npos ? "" : std::string_view(lower).substr(start);
         return text.starts_with("<html") || text.starts_with("<!doctype html") ||
                text.starts_with("<table") || text.starts_with("mime-version:");
     }},
    {TrLater("formatted text (.prn)"),
     [](std::string_view, const std::string& extension) { return extension == ".prn"; }},
    {"dBase (.dbf)", [](std::string_view, const std::string& extension) { return extension == ".dbf"; }},
}};

}  // namespace

OrFailure<OpenedItems> OpenItemsFile(const fs::path& file, const std::string& sheet,
                                     std::optional<Encoding> encoding) {
    return OpenTableFile(file, sheet, encoding, UseOfItemColumn);
}

OrFailure<OpenedItems> OpenTableFile(const fs::path& file, const std::string& sheet,
                                     std::optional<Encoding> encoding, const ColumnUseOf& use_of) {
    // One read of the head serves both the refusal tests and DetectWorkbook.
    auto first = FirstBytes(file, 4096);
    if (auto* failure = std::get_if<Failure>(&first)) return *failure;
    const std::string& head = std::get<std::string>(first);
    const std::string extension = AsciiLower(file.extension().string());
    // Must come before the text branch, which would otherwise take these files for CSV. The first
    // match names the format in the message, and .prn and .dbf are refused by extension whatever
    // they hold.
    for (const OtherFormat& format : kOtherFormats) {
        if (format.is(head, extension)) {
            return Failure{
                Fill(Tr("{1}: is a {2} file, which cannot hold the table exactly: save the sheet in "
                        "the spreadsheet program as .xlsx, .ods or CSV UTF-8"),
                     {file.string(), Tr(format.name)})};
        }
    }
    // A file named as a workbook that holds none is damaged or renamed:
    // read as text it would only give a baffling complaint about its bytes.
    constexpr std::string_view kWorkbookExtensions[] = {".xlsx", ".xlsm", ".xltx", ".xls",
                                                        ".ods",  ".ots",  ".fods"};
    if (std::find(std::begin(kWorkbookExtensions), std::end(kWorkbookExtensions), extension) !=
            std::end(kWorkbookExtensions) &&
        DetectWorkbook(head, file) == WorkbookKind::None) {
        return Failure{
            Fill(Tr("{1}: is named as a workbook ({2}) but its bytes are no workbook's: the file is "
                    "damaged, or another kind of file renamed; open it in the spreadsheet program"),
                 {file.string(), extension})};
    }
    // The extension plays no part from here on: a workbook that DetectWorkbook recognises is
    // converted even when it is named .csv.
    const WorkbookKind kind = DetectWorkbook(head, file);
    if (kind != WorkbookKind::None) {
        auto converted = WorkbookToTableCsv(file, kind, sheet, use_of);
        if (const auto* failure = std::get_if<Failure>(&converted)) return *failure;
        WorkbookItems& items = std::get<WorkbookItems>(converted);
        OpenedItems opened;
        opened.workbook_sheet = items.sheet;
        opened.other_sheets = std::move(items.other_sheets);
        opened.notes = std::move(items.notes);
        if (!items.problems.empty()) {
            // The CSV has not been handed to a stream yet, so this early return has to close it
            // itself.
            std::fclose(items.csv);
            opened.problems = std::move(items.problems);
            return opened;
        }
        // The converted CSV is always UTF-8, so the encoding the caller asked for is not used for
        // a workbook.
        auto stream = TextStream::Adopt(items.csv, file, Encoding::Utf8, items.csv_bytes);
        if (auto* failure = std::get_if<Failure>(&stream)) {
            opened.problems.push_back(failure->message);  // after the notes, as every problem
            return opened;
        }
        opened.stream = std::move(std::get<std::unique_ptr<TextStream>>(stream));
        return opened;
    }
    // workbook_sheet stays unset on this path, which is how a caller can tell a text file from a
    // converted sheet.
    auto stream = TextStream::Open(file, encoding);
    if (auto* failure = std::get_if<Failure>(&stream)) return *failure;
    OpenedItems opened;
    opened.stream = std::move(std::get<std::unique_ptr<TextStream>>(stream));
    return opened;
}

}  // namespace corvella::cli
