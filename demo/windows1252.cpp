#include "windows1252.h"

#include <QList>

#include "text_codec.h"

namespace demo {

namespace {

char16_t DecodeByte(unsigned char byte) {
    return static_cast<char16_t>(corvella::text::Windows1252Character(byte));
}

// An unassigned byte's C1 control goes back to that byte, as Windows' own
// conversion does; a character the code page lacks is "?".
char EncodeUnit(char16_t unit) {
    if (const auto byte = corvella::text::Windows1252Byte(unit)) return static_cast<char>(*byte);
    const bool unassigned =
        unit < 0x100 && corvella::text::IsUnassignedInWindows1252(static_cast<unsigned char>(unit));
    return unassigned ? static_cast<char>(unit) : '?';
}

}  // namespace

std::string ToWindows1252(const QString& text) {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(text.size()));
    // A character outside the Basic Multilingual Plane is one "?", not two.
    for (const char32_t codePoint : text.toUcs4()) {
        bytes.push_back(codePoint > 0xFFFF ? '?' : EncodeUnit(static_cast<char16_t>(codePoint)));
    }
    return bytes;
}

QString FromWindows1252(std::string_view bytes) {
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    for (const char byte : bytes) text.append(QChar(DecodeByte(static_cast<unsigned char>(byte))));
    return text;
}

}  // namespace demo
