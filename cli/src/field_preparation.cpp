#include "field_preparation.h"

namespace corvella::cli {

namespace {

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

PreparedField FitField(std::string_view value, const FieldSpec& spec, Encoding encoding) {
    PreparedField field;
    if (spec.kind == FieldKind::Numeric) {
        field.bytes = std::string(value);
        return field;
    }
    field.bytes = LibraryCleanText(value);
    const std::size_t keep = WholeCharacterPrefix(field.bytes, spec.width, encoding);
    field.dropped_bytes = field.bytes.size() - keep;
    field.bytes.resize(keep);
    return field;
}

std::variant<PreparedField, std::string> PrepareField(std::string_view utf8_value, const FieldSpec& spec,
                                                      Encoding encoding) {
    auto encoded = EncodeText(utf8_value, encoding);
    if (encoded.index() == 1) return std::variant<PreparedField, std::string>(std::in_place_index<1>, std::get<1>(encoded));
    return FitField(std::get<0>(encoded), spec, encoding);
}

}  // namespace corvella::cli
