/*
 * Turns a value into the bytes for a record field. Numeric values pass through FitField unchanged;
 * others lose leading blanks and the characters LibraryDrops names, then are cut to the layout's
 * width. PrepareField encodes first, because cleaning and cutting work on the encoded bytes.
 */
#include "field_preparation.h"

namespace corvella::cli {

namespace {

// Takes an unsigned char because a byte above 127 in a signed char is negative and would pass as
// below 32.
bool LibraryDrops(unsigned char c) { return c < 32 || c == '!' || c == '|'; }

std::string LibraryCleanText(std::string_view value) {
    std::size_t first = 0;
    while (first < value.size() && static_cast<unsigned char>(value[first]) <= 32) ++first;
    std::string out;
    for (const char c : value.substr(first)) {
        if (!LibraryDrops(static_cast<unsigned char>(c))) out += c;
    }
    return out;
}

}  // namespace

PreparedField FitField(std::string_view value, const FieldLayout& layout, Encoding encoding) {
    PreparedField field;
    if (layout.kind == FieldKind::Numeric) {
        field.bytes = std::string(value);
        return field;
    }
    // Cleaned before it is measured, so "ab|cd" counts as "abcd"; dropped_bytes covers only the
    // cut, not the characters removed here.
    field.bytes = LibraryCleanText(value);
    const std::size_t keep = WholeCharacterPrefix(field.bytes, layout.width, encoding);
    field.dropped_bytes = field.bytes.size() - keep;
    field.bytes.resize(keep);
    return field;
}

OrFailure<PreparedField> PrepareField(std::string_view utf8_value, const FieldLayout& layout,
                                      Encoding encoding) {
    auto encoded = EncodeText(utf8_value, encoding);
    if (auto* failure = std::get_if<Failure>(&encoded)) return *failure;
    return FitField(std::get<std::string>(encoded), layout, encoding);
}

}  // namespace corvella::cli
