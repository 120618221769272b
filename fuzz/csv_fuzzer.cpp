// The items file as a CSV, on any bytes: its encoding found (UTF-8,
// Windows-1252, Mac Roman, code page 850, UTF-16), read a piece at a time,
// split into rows and read as items. The first byte chooses the options a
// user could give (a forced encoding, a decimal mark, short rows as a
// workbook's CSV has them). Rules checked: those of ReadItemsThrough, and a
// refusal says why.
#include "items_reading.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace corvella::cli;
    if (size == 0) return 0;
    const std::uint8_t options = data[0];
    const auto file = fuzzing::ScratchFile(
        "items.csv", std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
    std::optional<Encoding> forced;
    if ((options & 3) == 1) forced = Encoding::Utf8;
    if ((options & 3) == 2) forced = Encoding::Cp1252;
    const DecimalMark mark = (options & 12) == 4   ? DecimalMark::Comma
                             : (options & 12) == 8 ? DecimalMark::Point
                                                   : DecimalMark::Auto;
    auto opened = TextStream::Open(file, forced);
    if (const auto* failure = std::get_if<Failure>(&opened)) {
        fuzzing::Require(!failure->message.empty(), "a refusal says why");
        return 0;
    }
    fuzzing::ReadItemsThrough(*std::get<std::unique_ptr<TextStream>>(opened), (options & 16) != 0, mark);
    return 0;
}
