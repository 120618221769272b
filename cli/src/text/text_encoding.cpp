/*
 * Checks, counts and converts text in UTF-8 and Windows-1252, and brings UTF-8 to NFC. The scans
 * skip ASCII with AsciiPrefix and examine only the other bytes one character at a time, since most
 * text is ASCII. What counts as a valid sequence is decided by corvella::text, and composing is
 * done by the platform layer.
 */
#include "text/text_encoding.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "language/translation.h"
#include "platform/cli_platform.h"
#include "text_codec.h"

namespace corvella::cli {

namespace {

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

std::string Hex(unsigned char byte) {
    constexpr char digits[] = "0123456789ABCDEF";
    return std::string("0x") + digits[byte >> 4] + digits[byte & 0x0F];
}

}  // namespace

std::size_t AsciiPrefix(std::string_view text) {
    std::size_t at = 0;
    for (; at + sizeof(std::uint64_t) <= text.size(); at += sizeof(std::uint64_t)) {
        std::uint64_t word;
        // Copied rather than read through a cast pointer, as the text may start at any address.
        std::memcpy(&word, text.data() + at, sizeof word);
        // The mask picks the top bit of each of the eight bytes, set only outside ASCII. The loop
        // below then finds the exact place: with ten ASCII bytes before a "ç", one word passes and
        // two single steps give 10.
        if ((word & 0x8080808080808080ULL) != 0) break;
    }
    while (at < text.size() && static_cast<unsigned char>(text[at]) < 0x80) ++at;
    return at;
}

std::optional<std::size_t> FirstNonUtf8(std::string_view bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
        at += AsciiPrefix(bytes.substr(at));
        if (at >= bytes.size()) break;
        const std::size_t length = corvella::text::Utf8SequenceLength(bytes, at);
        if (length == 0) return at;
        at += length;
    }
    return std::nullopt;
}

// Only the totals carry over between calls, so a piece should end where a character ends.
void Utf8Tally::Add(std::string_view bytes) {
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t ascii = AsciiPrefix(bytes.substr(at));
        if (!first_nul) {
            const std::size_t nul = bytes.substr(at, ascii).find('\0');
            // The offset is from the start of all the pieces: with 100 bytes counted before, a run
            // at 8 and the NUL 2 into it, it is 110. NUL is ASCII, so searching the runs finds it.
            if (nul != std::string_view::npos) first_nul = counted + at + nul;
        }
        at += ascii;
        if (at >= bytes.size()) break;
        const std::size_t length = corvella::text::Utf8SequenceLength(bytes, at);
        if (length == 0) {
            ++invalid;
            // Moves on by one byte only, so that a good character right after a bad byte is still
            // recognised.
            ++at;
        } else {
            ++multibyte;
            at += length;
        }
    }
    counted += bytes.size();
}

// True when text is certainly in NFC: every character below U+0300. No
// character from U+0000 to U+02FF changes under NFC (the first that can,
// the combining marks, start at U+0300), so Portuguese text written with
// precomposed letters needs no normalising.
bool BelowCombiningMarks(std::string_view text) {
    // ASCII eight bytes at a time: most cells are all ASCII.
    std::size_t at = 0;
    for (; at + 8 <= text.size(); at += 8) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + at, 8);
        if ((word & 0x8080808080808080ull) != 0) break;
    }
    // U+02FF is CB BF and U+0300 is CC 80, so 0xCC is the first lead byte to stop at. Continuation
    // bytes end at 0xBF and never trip the test.
    for (; at < text.size(); ++at) {
        if (static_cast<unsigned char>(text[at]) >= 0xCC) return false;  // a lead byte of U+0300 or above
    }
    return true;
}

std::string NormaliseNfc(std::string_view utf8) {
    // The common cases cost one scan.
    if (BelowCombiningMarks(utf8) || FirstNonUtf8(utf8)) return std::string(utf8);
    return platform::Normalise(utf8, platform::NormalForm::Composed).value_or(std::string(utf8));
}

void NormaliseNfcInPlace(std::string& utf8) {
    // Asked here too, so that the usual text is not copied at all.
    if (BelowCombiningMarks(utf8)) return;
    utf8 = NormaliseNfc(utf8);
}

Encoding DetectEncoding(std::string_view bytes) {
    // The mark settles it, even when bytes after it are not valid UTF-8.
    if (bytes.starts_with(kUtf8Bom)) return Encoding::Utf8;
    if (AsciiPrefix(bytes) == bytes.size() || !FirstNonUtf8(bytes)) return Encoding::Utf8;
    return Encoding::Cp1252;
}

std::variant<std::string, std::size_t> Cp1252BytesToUtf8(std::string_view bytes) {
    return corvella::text::StrictWindows1252ToUtf8(bytes);
}

std::string ByteName(unsigned char byte) { return Hex(byte); }

std::string Cp1252ToUtf8(std::string_view bytes) {
    // The five unassigned bytes become U+FFFD each.
    std::string utf8;
    utf8.reserve(bytes.size() + bytes.size() / 8);
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            utf8 += c;
        } else if (corvella::text::IsUnassignedInWindows1252(byte)) {
            utf8 += "\xEF\xBF\xBD";
        } else {
            corvella::text::AppendUtf8(corvella::text::Windows1252Character(byte), utf8);
        }
    }
    return utf8;
}

OrFailure<std::string> Utf8ToCp1252(std::string_view utf8) {
    auto converted = corvella::text::StrictUtf8ToWindows1252(utf8);
    if (const auto* offset = std::get_if<std::size_t>(&converted)) {
        std::size_t length = corvella::text::Utf8SequenceLength(utf8, *offset);
        // Where no valid sequence starts, the message quotes that single byte.
        if (length == 0) length = 1;
        return Failure{Fill(Tr("\"{1}\" has no Windows-1252 form"), {utf8.substr(*offset, length)})};
    }
    return std::get<std::string>(std::move(converted));
}

OrFailure<std::string> EncodeText(std::string_view utf8, Encoding encoding) {
    if (encoding == Encoding::Cp1252) return Utf8ToCp1252(utf8);
    return std::string(utf8);
}

// Library text may mix encodings, so each valid multibyte sequence is kept and every other byte is
// read as Windows-1252: C3 A9 stays "é", and a lone E9 before a space becomes "é" too.
std::string LibraryTextForTerminal(std::string_view bytes, Encoding host_fields) {
    if (host_fields == Encoding::Cp1252) return Cp1252ToUtf8(bytes);
    std::string out;
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t length = corvella::text::Utf8SequenceLength(bytes, at);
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
    // One byte is one character here, so any cut is whole.
    if (encoding == Encoding::Cp1252) return std::min(text.size(), max_bytes);
    return corvella::text::WholeUtf8Prefix(text, max_bytes);
}

}  // namespace corvella::cli
