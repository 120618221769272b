#include "records/field_preparation.h"

#include "field_cleaning.h"
#include "text_codec.h"

namespace corvella::cli {

namespace {

// The length in bytes of the first `characters` characters of utf8 (well
// formed).
std::size_t Utf8CharactersPrefix(std::string_view utf8, std::size_t characters) {
    std::size_t at = 0;
    for (; characters > 0 && at < utf8.size(); --characters) {
        const std::size_t length = corvella::text::Utf8SequenceLength(utf8, at);
        at += length == 0 ? 1 : length;
    }
    return at;
}

}  // namespace

std::string FitField(std::string_view value, const FieldLayout& layout, Encoding encoding) {
    if (layout.Format == FieldFormat::Numeric) return std::string(value);
    std::string bytes = cleaning::CleanText(value);
    bytes.resize(WholeCharacterPrefix(bytes, WidthOf(layout), encoding));
    return bytes;
}

OrFailure<PreparedField> PrepareField(std::string_view utf8_value, const FieldLayout& layout,
                                      Encoding encoding) {
    PreparedField field;
    if (encoding == Encoding::Utf8) {
        if (layout.Format == FieldFormat::Numeric) {
            field.text = std::string(utf8_value);
            return field;
        }
        field.text = cleaning::CleanText(utf8_value);
        const std::size_t keep = WholeCharacterPrefix(field.text, WidthOf(layout), encoding);
        field.dropped_bytes = field.text.size() - keep;
        field.text.resize(keep);
        return field;
    }
    auto encoded = EncodeText(utf8_value, encoding);
    if (auto* failure = std::get_if<Failure>(&encoded)) return *failure;
    if (layout.Format == FieldFormat::Numeric) {
        field.text = std::string(utf8_value);
        field.bytes = std::get<std::string>(std::move(encoded));
        return field;
    }
    // Cleaning takes out ASCII characters only, the same in both encodings:
    // the cleaned text and the cleaned bytes hold the same characters, a
    // byte each in Windows-1252.
    field.bytes = cleaning::CleanText(std::get<std::string>(encoded));
    field.text = cleaning::CleanText(utf8_value);
    const std::size_t keep = WholeCharacterPrefix(field.bytes, WidthOf(layout), encoding);
    field.dropped_bytes = field.bytes.size() - keep;
    field.bytes.resize(keep);
    field.text.resize(Utf8CharactersPrefix(field.text, keep));
    return field;
}

}  // namespace corvella::cli
