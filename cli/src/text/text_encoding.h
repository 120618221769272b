// Text encodings the command line deals with: UTF-8 (the FCI file's official
// encoding and the terminal's) and Windows-1252 (the library's own texts and
// older spreadsheets).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "base/or_failure.h"

namespace corvella::cli {

enum class Encoding { Utf8, Cp1252 };

// What a file's bytes are: a byte-order mark or well-formed UTF-8 with
// non-ASCII characters is UTF-8, anything else Windows-1252 (plain ASCII is
// both). TextStream applies the same rule to a file read in pieces.
Encoding DetectEncoding(std::string_view bytes);

// UTF-8 text in NFC; text that is not UTF-8 is returned as it is.
std::string NormaliseNfc(std::string_view utf8);
// The same in place, touching the text only when NFC can change it.
void NormaliseNfcInPlace(std::string& utf8);

// Windows-1252 bytes as UTF-8, or the offset of the first byte that is no
// Windows-1252 character.
std::variant<std::string, std::size_t> Cp1252BytesToUtf8(std::string_view bytes);

// "0xE1": a byte as messages name it.
std::string ByteName(unsigned char byte);

// Windows-1252 bytes as UTF-8; the five unassigned bytes become U+FFFD.
std::string Cp1252ToUtf8(std::string_view bytes);

// UTF-8 text as Windows-1252 bytes; fails on the first character that
// Windows-1252 cannot hold, naming it.
OrFailure<std::string> Utf8ToCp1252(std::string_view utf8);

// UTF-8 text in the given encoding (see Utf8ToCp1252 for the failure).
OrFailure<std::string> EncodeText(std::string_view utf8, Encoding encoding);

// A text that mixes the library's Windows-1252 words with host field values
// (the lines of erro.txt), made readable as UTF-8. With UTF-8 host fields,
// well-formed UTF-8 sequences are kept and every other byte above 127 is read
// as Windows-1252: the library's accented letters are never followed by the
// continuation bytes a UTF-8 sequence needs, so the two do not mix up.
std::string LibraryTextForTerminal(std::string_view bytes, Encoding host_fields);

// Length in bytes of the longest prefix of text that is at most max_bytes
// long and does not end inside a character of the encoding.
std::size_t WholeCharacterPrefix(std::string_view text, std::size_t max_bytes, Encoding encoding);

// How many bytes at the start of text are ASCII (read eight at a time).
std::size_t AsciiPrefix(std::string_view text);

// The offset of the first byte that is not part of well-formed UTF-8.
std::optional<std::size_t> FirstNonUtf8(std::string_view bytes);

// What a text's bytes hold, as UTF-8: its well-formed sequences of more
// than one byte, the bytes that fit in none, and where the first NUL stands.
struct Utf8Tally {
    std::uint64_t multibyte = 0;
    std::uint64_t invalid = 0;
    std::optional<std::uint64_t> first_nul;
    std::uint64_t counted = 0;  // bytes counted so far (for first_nul's offset)
    void Add(std::string_view bytes);
    // Mostly UTF-8 with a few bytes that are not: a UTF-8 file damaged in
    // places, not a Windows-1252 one (whose accented letters never pair up
    // into UTF-8).
    bool DamagedUtf8() const { return invalid > 0 && multibyte > invalid; }
};

}  // namespace corvella::cli
