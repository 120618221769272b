#include "text_encoding.h"

#include <array>
#include <cstdint>

namespace corvella::cli {

namespace {

constexpr char32_t kUnassigned = 0;
constexpr char32_t kReplacement = 0xFFFD;

// Windows-1252 bytes 0x80 to 0x9F; the other bytes are their own code points.
constexpr std::array<char32_t, 32> kCp1252High = {
    0x20AC,      kUnassigned, 0x201A, 0x0192, 0x201E, 0x2026,      0x2020, 0x2021,
    0x02C6,      0x2030,      0x0160, 0x2039, 0x0152, kUnassigned, 0x017D, kUnassigned,
    kUnassigned, 0x2018,      0x2019, 0x201C, 0x201D, 0x2022,      0x2013, 0x2014,
    0x02DC,      0x2122,      0x0161, 0x203A, 0x0153, kUnassigned, 0x017E, 0x0178,
};

char32_t Cp1252CodePoint(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F) return kCp1252High[byte - 0x80];
    return byte;
}

std::optional<unsigned char> Cp1252Byte(char32_t code_point) {
    if (code_point < 0x80 || (code_point >= 0xA0 && code_point <= 0xFF)) {
        return static_cast<unsigned char>(code_point);
    }
    for (std::size_t i = 0; i < kCp1252High.size(); ++i) {
        if (kCp1252High[i] != kUnassigned && kCp1252High[i] == code_point) {
            return static_cast<unsigned char>(0x80 + i);
        }
    }
    return std::nullopt;
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

char32_t DecodeUtf8Sequence(std::string_view text, std::size_t at, std::size_t length) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    if (length == 1) return byte(0);
    char32_t cp = byte(0) & (0xFF >> (length + 1));
    for (std::size_t i = 1; i < length; ++i) cp = (cp << 6) | (byte(i) & 0x3F);
    return cp;
}

// Advances a 1-based line and character position over one character.
struct Position {
    std::size_t line = 1;
    std::size_t column = 1;
    void Advance(bool newline) {
        if (newline) {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
};

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

std::string Hex(unsigned char byte) {
    constexpr char digits[] = "0123456789ABCDEF";
    return std::string("0x") + digits[byte >> 4] + digits[byte & 0x0F];
}

}  // namespace

std::size_t Utf8SequenceLength(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    char32_t minimum = 0;
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        minimum = 0x10000;
    } else {
        return 0;
    }
    if (at + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
    }
    const char32_t cp = DecodeUtf8Sequence(text, at, length);
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    if (cp < minimum || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return 0;
    return length;
}

std::variant<std::string, DecodeError> DecodeFile(std::string_view bytes, Encoding encoding) {
    Position position;
    if (encoding == Encoding::Utf8) {
        if (bytes.starts_with(kUtf8Bom)) bytes.remove_prefix(kUtf8Bom.size());
        for (std::size_t at = 0; at < bytes.size();) {
            const std::size_t length = Utf8SequenceLength(bytes, at);
            if (length == 0) {
                return DecodeError{position.line, position.column,
                                   "byte " + Hex(static_cast<unsigned char>(bytes[at])) +
                                       " is not UTF-8 (for a Windows-1252 file, give --input-encoding "
                                       "cp1252)"};
            }
            position.Advance(bytes[at] == '\n');
            at += length;
        }
        return std::string(bytes);
    }
    std::string utf8;
    utf8.reserve(bytes.size() + bytes.size() / 8);
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        const char32_t cp = Cp1252CodePoint(byte);
        if (cp == kUnassigned && byte != 0) {
            return DecodeError{position.line, position.column,
                               "byte " + Hex(byte) + " is not a Windows-1252 character"};
        }
        AppendUtf8(utf8, cp);
        position.Advance(c == '\n');
    }
    return utf8;
}

std::string Cp1252ToUtf8(std::string_view bytes) {
    std::string utf8;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        const char32_t cp = Cp1252CodePoint(byte);
        AppendUtf8(utf8, cp == kUnassigned && byte != 0 ? kReplacement : cp);
    }
    return utf8;
}

OrFailure<std::string> Utf8ToCp1252(std::string_view utf8) {
    std::string out;
    for (std::size_t at = 0; at < utf8.size();) {
        std::size_t length = Utf8SequenceLength(utf8, at);
        if (length == 0) length = 1;  // not UTF-8: keep the byte as it is
        const char32_t cp =
            length == 1 ? static_cast<unsigned char>(utf8[at]) : DecodeUtf8Sequence(utf8, at, length);
        if (length == 1) {
            out += utf8[at];
        } else if (const auto byte = Cp1252Byte(cp)) {
            out += static_cast<char>(*byte);
        } else {
            return Failure{"\"" + std::string(utf8.substr(at, length)) + "\" has no Windows-1252 form"};
        }
        at += length;
    }
    return out;
}

OrFailure<std::string> EncodeText(std::string_view utf8, Encoding encoding) {
    if (encoding == Encoding::Cp1252) return Utf8ToCp1252(utf8);
    return std::string(utf8);
}

std::string LibraryTextForTerminal(std::string_view bytes, Encoding host_fields) {
    if (host_fields == Encoding::Cp1252) return Cp1252ToUtf8(bytes);
    std::string out;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t length = Utf8SequenceLength(bytes, at);
        if (length > 1) {
            out.append(bytes.substr(at, length));
            at += length;
        } else {
            out += Cp1252ToUtf8(bytes.substr(at, 1));
            ++at;
        }
    }
    return out;
}

std::size_t WholeCharacterPrefix(std::string_view text, std::size_t max_bytes, Encoding encoding) {
    if (text.size() <= max_bytes) return text.size();
    if (encoding == Encoding::Cp1252) return max_bytes;
    std::size_t end = 0;
    while (end < text.size()) {
        std::size_t length = Utf8SequenceLength(text, end);
        if (length == 0) length = 1;  // a stray byte counts as one character
        if (end + length > max_bytes) break;
        end += length;
    }
    return end;
}

}  // namespace corvella::cli
