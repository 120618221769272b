/*
 * Converts text between UTF-8 and Windows-1252, checks UTF-8 and brings it to NFC.
 * Utf8SequenceLength is the base of the checks: it measures one character or answers 0, and the
 * scans, the prefix cutter and the mixed-text reader step through a text with it. Conversions go
 * through Converter, a wrapper around iconv that gives either the whole result or the offset where
 * it stopped. The callers turn that offset into an error, a message or a replacement character.
 */
#include "text_encoding.h"

#include <iconv.h>
#include <uninorm.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace corvella::cli {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

std::string Hex(unsigned char byte) {
    constexpr char digits[] = "0123456789ABCDEF";
    return std::string("0x") + digits[byte >> 4] + digits[byte & 0x0F];
}

// The mask keeps the payload bits of the lead byte, and each further byte adds six. For C3 A1, C3
// & 1F is 3, and 3 << 6 | 21 gives E1, the letter á. The caller must have checked the length and
// the continuation bytes.
char32_t DecodeUtf8Sequence(std::string_view text, std::size_t at, std::size_t length) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    if (length == 1) return byte(0);
    char32_t cp = byte(0) & (0xFF >> (length + 1));
    for (std::size_t i = 1; i < length; ++i) cp = (cp << 6) | (byte(i) & 0x3F);
    return cp;
}

// One conversion of the system's iconv, closed when it goes.
class Converter {
  public:
    Converter(const char* to, const char* from) : handle_(iconv_open(to, from)) {}
    ~Converter() {
        if (handle_ != reinterpret_cast<iconv_t>(-1)) iconv_close(handle_);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // Converts text; on a character that has no form in the target (or an
    // invalid input byte), answers its offset in text.
    std::variant<std::string, std::size_t> Convert(std::string_view text) {
        if (handle_ == reinterpret_cast<iconv_t>(-1)) return std::size_t{0};
        // Puts the conversion back in its initial state, since one Converter is used again after a
        // failed call.
        iconv(handle_, nullptr, nullptr, nullptr, nullptr);
        // A Windows-1252 character takes at most three bytes in UTF-8 (the euro sign does), so
        // this size normally makes growing unnecessary.
        std::string out(text.size() * 3 + 16, '\0');
        char* in = const_cast<char*>(text.data());
        std::size_t in_left = text.size();
        char* to = out.data();
        std::size_t out_left = out.size();
        while (in_left > 0) {
            // iconv moves in and to forward as it goes, so after a full buffer the next call
            // carries on where this one stopped.
            if (iconv(handle_, &in, &in_left, &to, &out_left) != static_cast<std::size_t>(-1)) continue;
            if (errno == E2BIG) {
                const std::size_t used = static_cast<std::size_t>(to - out.data());
                out.resize(out.size() * 2);
                // resize may move the memory, so the write position is worked out again from the
                // count of bytes already written.
                to = out.data() + used;
                out_left = out.size() - used;
                continue;
            }
            // For any other error iconv leaves in at the start of the sequence it could not
            // convert, which makes the difference its offset. What was converted so far is
            // dropped.
            return static_cast<std::size_t>(in - text.data());
        }
        out.resize(static_cast<std::size_t>(to - out.data()));
        return out;
    }

  private:
    iconv_t handle_;
};

bool HasNonAscii(std::string_view bytes) {
    return std::any_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) > 127; });
}

// The first byte that is not part of well-formed UTF-8, if any.
std::optional<std::size_t> FirstNonUtf8(std::string_view bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t length = Utf8SequenceLength(bytes, at);
        if (length == 0) return at;
        at += length;
    }
    return std::nullopt;
}

}  // namespace

// Length in bytes of the well-formed UTF-8 character at this offset, or 0 when there is none. The
// offset must lie inside the text, because the lead byte is read before any check of the size.
std::size_t Utf8SequenceLength(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[at + i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    char32_t minimum = 0;
    if (lead < 0x80) return 1;
    // C0 and C1 could only begin overlong forms, and F5 and above would pass U+10FFFF, so no
    // branch takes them.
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
    // Checked before the continuation bytes are read, so that a character cut off at the end of
    // the text is refused without reading past it.
    if (at + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
    }
    const char32_t cp = DecodeUtf8Sequence(text, at, length);
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    if (cp < minimum || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) return 0;
    return length;
}

// True when text is certainly in NFC: every character below U+0300. No
// character from U+0000 to U+02FF changes under NFC (the first that can,
// the combining marks, start at U+0300), so Portuguese text written with
// precomposed letters needs no normalising.
bool BelowCombiningMarks(std::string_view text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Continuation bytes end at BF and U+02FF is CB BF, so only a lead byte can reach CC.
        if (byte >= 0xCC) return false;  // a lead byte of U+0300 or above
    }
    return true;
}

std::string NormaliseNfc(std::string_view utf8) {
    // The common cases cost one scan.
    if (BelowCombiningMarks(utf8) || FirstNonUtf8(utf8)) return std::string(utf8);
    std::size_t length = 0;
    // Given no buffer of the caller's, u8_normalize allocates the result with malloc, hence free
    // as the deleter.
    std::unique_ptr<uint8_t, decltype(&std::free)> normal(
        u8_normalize(UNINORM_NFC, reinterpret_cast<const uint8_t*>(utf8.data()), utf8.size(), nullptr,
                     &length),
        &std::free);
    // If normalising fails, the text goes back unchanged rather than being lost.
    if (!normal) return std::string(utf8);
    return std::string(reinterpret_cast<const char*>(normal.get()), length);
}

// An "a" followed by U+0301 (61 CC 81) is rewritten as á (C3 A1); a text already made of á is left
// alone without a copy.
void NormaliseNfcInPlace(std::string& utf8) {
    if (BelowCombiningMarks(utf8)) return;
    utf8 = NormaliseNfc(utf8);
}

Encoding DetectEncoding(std::string_view bytes) {
    // The mark decides by itself, even when bytes after it are not well-formed UTF-8.
    if (bytes.starts_with(kUtf8Bom)) return Encoding::Utf8;
    if (!HasNonAscii(bytes) || !FirstNonUtf8(bytes)) return Encoding::Utf8;
    return Encoding::Cp1252;
}

std::variant<std::string, std::size_t> Cp1252BytesToUtf8(std::string_view bytes) {
    Converter converter("UTF-8", "WINDOWS-1252");
    return converter.Convert(bytes);
}

std::string ByteName(unsigned char byte) { return Hex(byte); }

std::string Cp1252ToUtf8(std::string_view bytes) {
    // Byte by byte, so that the five unassigned bytes become U+FFFD alone.
    Converter converter("UTF-8", "WINDOWS-1252");
    std::string utf8;
    std::size_t at = 0;
    while (at < bytes.size()) {
        auto converted = converter.Convert(bytes.substr(at));
        if (const auto* text = std::get_if<std::string>(&converted)) {
            utf8 += *text;
            break;
        }
        // The offset counts from at, not from the start of bytes. For 61 81 62 the first call
        // stops at 1, "a" is converted on its own, U+FFFD stands for 81, and the next round starts
        // at 62.
        const std::size_t bad = std::get<std::size_t>(converted);
        auto good = converter.Convert(bytes.substr(at, bad));
        if (const auto* text = std::get_if<std::string>(&good)) utf8 += *text;
        utf8 += "\xEF\xBF\xBD";
        at += bad + 1;
    }
    return utf8;
}

OrFailure<std::string> Utf8ToCp1252(std::string_view utf8) {
    Converter converter("WINDOWS-1252", "UTF-8");
    auto converted = converter.Convert(utf8);
    if (const auto* offset = std::get_if<std::size_t>(&converted)) {
        // Takes the whole character for the message, so that a two-byte letter is not quoted in
        // halves; an invalid byte is quoted alone.
        std::size_t length = Utf8SequenceLength(utf8, *offset);
        if (length == 0) length = 1;
        return Failure{"\"" + std::string(utf8.substr(*offset, length)) + "\" has no Windows-1252 form"};
    }
    return std::get<std::string>(std::move(converted));
}

// UTF-8 is copied as it stands, without a check, so only the Windows-1252 branch can fail.
OrFailure<std::string> EncodeText(std::string_view utf8, Encoding encoding) {
    if (encoding == Encoding::Cp1252) return Utf8ToCp1252(utf8);
    return std::string(utf8);
}

std::string LibraryTextForTerminal(std::string_view bytes, Encoding host_fields) {
    if (host_fields == Encoding::Cp1252) return Cp1252ToUtf8(bytes);
    std::string out;
    for (std::size_t at = 0; at < bytes.size();) {
        // C3 A7 has length 2 and is kept as ç. In E7 E3 6F, E7 announces three bytes but E3 does
        // not continue it, so the length is 0 and E7 alone is read as Windows-1252, also ç.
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

// For "aé" (61 C3 A9) and a limit of 2 the answer is 1 in UTF-8, since é would end at 3. In
// Windows-1252 every byte is a character, so the limit itself is a good place to cut.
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
