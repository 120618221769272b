#include "records/field_preparation.h"

namespace corvella::cli {

namespace {

// What the library makes of a text field before cutting it: blanks and
// control characters dropped at the start, then every character a field
// may not hold (the library's own rules).
std::string LibraryCleanText(std::string_view value) {
    std::size_t first = 0;
    while (first < value.size() && corvella::IsBlankOrControl(value[first])) ++first;
    value.remove_prefix(first);
    std::string out;
    out.reserve(value.size());
    for (const char c : value) {
        if (corvella::IsAllowedChar(c)) out += c;
    }
    return out;
}

}  // namespace

PreparedField FitField(std::string_view value, const FieldLayout& layout, Encoding encoding) {
    PreparedField field;
    if (layout.Format == FieldFormat::Numeric) {
        field.bytes = std::string(value);
        return field;
    }
    field.bytes = LibraryCleanText(value);
    const std::size_t keep = WholeCharacterPrefix(field.bytes, WidthOf(layout), encoding);
    field.dropped_bytes = field.bytes.size() - keep;
    field.bytes.resize(keep);
    return field;
}

OrFailure<PreparedField> PrepareField(std::string_view utf8_value, const FieldLayout& layout,
                                      Encoding encoding) {
    if (encoding == Encoding::Utf8) return FitField(utf8_value, layout, encoding);
    auto encoded = EncodeText(utf8_value, encoding);
    if (auto* failure = std::get_if<Failure>(&encoded)) return *failure;
    return FitField(std::get<std::string>(encoded), layout, encoding);
}

}  // namespace corvella::cli
