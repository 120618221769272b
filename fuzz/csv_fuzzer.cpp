// The items file as a CSV, on any bytes: its encoding found (UTF-8,
// Windows-1252, Mac Roman, code page 850, UTF-16), read a piece at a time,
// split into rows and read as items. The first byte chooses the options a
// user could give (a forced encoding, a decimal mark, short rows as a
// workbook's CSV has them). Rules checked: every piece handed on is
// well-formed UTF-8; every row after the header has the header's number of
// fields, none longer than a line may be; the reader ends.
#include <string>

#include "input/item_reader.h"
#include "reader_fuzzing.h"
#include "text/csv_reader.h"
#include "text/input_limits.h"
#include "text/text_stream.h"

namespace {

using namespace corvella::cli;
using fuzzing::Require;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t options = data[0];
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    const auto file = fuzzing::ScratchFile("items.csv", bytes);
    std::optional<Encoding> forced;
    if ((options & 3) == 1) forced = Encoding::Utf8;
    if ((options & 3) == 2) forced = Encoding::Cp1252;
    const DecimalMark mark = (options & 12) == 4   ? DecimalMark::Comma
                             : (options & 12) == 8 ? DecimalMark::Point
                                                   : DecimalMark::Auto;
    auto opened = TextStream::Open(file, forced);
    if (const auto* failure = std::get_if<Failure>(&opened)) {
        Require(!failure->message.empty(), "a refusal says why");
        return 0;
    }
    TextStream& stream = *std::get<std::unique_ptr<TextStream>>(opened);
    CsvStream csv([&stream](std::string& piece) {
        auto more = stream.Next(piece);
        if (std::holds_alternative<bool>(more) && std::get<bool>(more))
            Require(fuzzing::IsUtf8(piece), "every piece is UTF-8");
        return more;
    });
    if ((options & 16) != 0) csv.AllowShortRows();
    auto header = csv.Header();
    if (!std::holds_alternative<CsvRow>(header)) return 0;
    const std::size_t width = std::get<CsvRow>(header).fields.size();
    const NcmCodes ncm_codes = {"84073490", "84818099"};
    ItemReader reader(mark, ncm_codes);
    ItemsResult result;
    if (!reader.ReadHeader(std::get<CsvRow>(header), result)) return 0;
    for (;;) {
        auto next = csv.Next();
        auto* row = std::get_if<std::optional<CsvRow>>(&next);
        if (row == nullptr || !*row) break;
        Require((*row)->fields.size() == width, "a row has the header's fields");
        std::size_t bytes_in_row = 0;
        for (const std::string& field : (*row)->fields) bytes_in_row += field.size();
        Require(bytes_in_row <= limits::kLineBytes, "no row is longer than a line may be");
        reader.ReadRow(**row, result);
        if (result.problems.size() > 1000) break;
    }
    reader.ReportUnresolved(result);
    return 0;
}
