#include "windows1252.h"

#include <QList>
#include <array>

namespace demo {

namespace {

// 0x80 to 0x9F are the only bytes where Windows-1252 differs from
// ISO 8859-1 (and so from the first 256 Unicode code points).
constexpr char16_t kFirstDifferingByte = 0x80;
constexpr std::array<char16_t, 32> kDifferingRange = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

char16_t DecodeByte(unsigned char byte) {
    const bool differs = byte >= kFirstDifferingByte && byte < kFirstDifferingByte + kDifferingRange.size();
    return differs ? kDifferingRange[byte - kFirstDifferingByte] : char16_t{byte};
}

char EncodeUnit(char16_t unit) {
    for (std::size_t i = 0; i < kDifferingRange.size(); ++i) {
        if (kDifferingRange[i] == unit) return static_cast<char>(kFirstDifferingByte + i);
    }
    const bool sharedWithLatin1 = unit < kFirstDifferingByte || (unit >= 0xA0 && unit <= 0xFF);
    return sharedWithLatin1 ? static_cast<char>(unit) : '?';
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
