#include "input/items_file.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>

#include "input/input_file.h"
#include "input/workbook/workbook_items.h"
#include "output/terminal_messages.h"
#include "platform/cli_platform.h"
#include "text/input_open.h"
#include "text/text_helpers.h"
#include "text/translation.h"

namespace corvella::cli {

namespace fs = std::filesystem;

namespace {

// The formats spreadsheet programs offer that cannot give the table back
// exactly, known by their first bytes or their extension.
struct OtherFormat {
    const char* name;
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
         const std::string lower = AsciiLower(head.substr(0, 256));
         const std::size_t start = lower.find_first_not_of(" \t\r\n\xEF\xBB\xBF");
         const std::string_view text =
             start == std::string::npos ? "" : std::string_view(lower).substr(start);
         return text.starts_with("<html") || text.starts_with("<!doctype html") ||
                text.starts_with("<table") || text.starts_with("mime-version:");
     }},
    {TrLater("formatted text (.prn)"),
     [](std::string_view, const std::string& extension) { return extension == ".prn"; }},
    {"dBase (.dbf)", [](std::string_view, const std::string& extension) { return extension == ".dbf"; }},
}};

// A UTF-16 text (with its byte-order mark) copied into a scratch file as
// UTF-8, piece by piece.
OrFailure<std::unique_ptr<TextStream>> Utf16AsUtf8(const fs::path& file, bool little_endian) {
    auto opened = OpenInput(file);
    if (const auto* failure = std::get_if<Failure>(&opened)) return *failure;
    std::FILE* in = std::get<std::FILE*>(opened);
    auto scratch = platform::CreateTempFile();
    if (const auto* failure = std::get_if<Failure>(&scratch)) {
        std::fclose(in);
        return *failure;
    }
    std::FILE* out = std::get<std::FILE*>(scratch);
    std::fseek(in, 2, SEEK_SET);  // after the byte-order mark
    std::string bytes(1 << 16, '\0'), utf8, carry;
    std::uintmax_t written = 0, offset = 2;
    char32_t high = 0;
    bool failed = false;
    for (std::size_t got; !failed && (got = std::fread(bytes.data(), 1, bytes.size(), in)) > 0;) {
        std::string piece = carry + bytes.substr(0, got);
        carry = piece.size() % 2 ? piece.substr(piece.size() - 1) : "";
        utf8.clear();
        for (std::size_t at = 0; at + 1 < piece.size(); at += 2, offset += 2) {
            const auto a = static_cast<unsigned char>(piece[at]),
                       b = static_cast<unsigned char>(piece[at + 1]);
            const char32_t unit = little_endian ? (b << 8 | a) : (a << 8 | b);
            char32_t character = unit;
            if (unit >= 0xD800 && unit <= 0xDBFF) {
                failed = high != 0;
                high = unit;
                continue;
            }
            if (unit >= 0xDC00 && unit <= 0xDFFF) {
                if (high == 0) failed = true;
                character = 0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00);
                high = 0;
            } else if (high != 0) {
                failed = true;
            }
            if (failed) break;
            AppendUtf8(character, utf8);
        }
        written += utf8.size();
        if (std::fwrite(utf8.data(), 1, utf8.size(), out) != utf8.size()) failed = true;
    }
    const bool read_error = std::ferror(in) != 0;
    std::fclose(in);
    if (failed || read_error || high != 0 || !carry.empty()) {
        std::fclose(out);
        return Failure{Fill(Tr("{1}: is not well-formed UTF-16 (at byte {2})"),
                            {file.string(), std::to_string(offset)})};
    }
    if (std::fflush(out) != 0 || std::fseek(out, 0, SEEK_SET) != 0) {
        std::fclose(out);
        return Failure{Tr("the temporary file could not be written (is the disk full?)")};
    }
    return TextStream::Adopt(out, file, Encoding::Utf8, written);
}

}  // namespace

OrFailure<std::unique_ptr<TextStream>> OpenItemsFile(GenerateOptions& options) {
    const fs::path file = options.items_file;
    if (auto checked = CheckInput(file); std::holds_alternative<Failure>(checked))
        return std::get<Failure>(checked);
    const std::string head = FirstBytes(file, 4096);
    const std::string extension = AsciiLower(file.extension().string());
    for (const OtherFormat& format : kOtherFormats) {
        if (format.is(head, extension)) {
            return Failure{
                Fill(Tr("{1}: is a {2} file, which cannot hold the table exactly: save the sheet in "
                        "the spreadsheet program as .xlsx, .ods or CSV UTF-8"),
                     {file.string(), Tr(format.name)})};
        }
    }
    if (head.starts_with("\xFF\xFE") || head.starts_with("\xFE\xFF"))
        return Utf16AsUtf8(file, head.starts_with("\xFF\xFE"));
#if CORVELLA_WORKBOOKS
    const WorkbookKind kind = DetectWorkbook(head, file);
    if (kind != WorkbookKind::None) {
        auto converted = WorkbookToItemsCsv(file, kind, options.sheet);
        if (const auto* failure = std::get_if<Failure>(&converted)) return *failure;
        WorkbookItems& items = std::get<WorkbookItems>(converted);
        for (const std::string& note : items.notes) ShowNote(note);
        if (!items.problems.empty()) {
            std::fclose(items.csv);
            std::string joined;
            for (const std::string& problem : items.problems)
                joined += (joined.empty() ? "" : "\n") + problem;
            return Failure{joined};
        }
        options.decimal_mark = DecimalMark::Comma;
        options.input_encoding = Encoding::Utf8;
        options.workbook_sheet = items.sheet;
        return TextStream::Adopt(items.csv, file, Encoding::Utf8, items.csv_bytes);
    }
#endif
    return TextStream::Open(file, options.input_encoding);
}

}  // namespace corvella::cli
