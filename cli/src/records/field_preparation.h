// Host field values made ready for the library: cleaned as the library
// cleans them, in the output encoding, and cut to the field's width without
// splitting a character.
//
// The library cuts a field to its width in bytes, which can leave half of a
// UTF-8 character at the end of a field. So every text field is cut here
// first, to the longest run of whole characters that fits: the library then
// has nothing left to cut.
#pragma once

#include <string>
#include <string_view>

#include "base/or_failure.h"
#include "records/library_writers.h"
#include "text/text_encoding.h"

namespace corvella::cli {

struct PreparedField {
    std::string text;               // UTF-8: the value as its field will hold it
    std::string bytes;              // the same in an output encoding other than UTF-8
    std::size_t dropped_bytes = 0;  // cut off at the end to fit the width (output encoding)

    // What to hand to the writer. (Windows-1252 has a byte per character:
    // its bytes are empty only when the text is.)
    const std::string& Bytes() const { return bytes.empty() ? text : bytes; }
};

// value is in the output encoding already: the bytes to hand to the writer.
// Text fields lose what the library would remove anyway (leading blanks and
// control characters, "!", "|") before they are measured, so that the cut
// keeps as much as the library would; numeric fields are passed on as they
// are (the library keeps only digits and commas, which cannot be split).
std::string FitField(std::string_view value, const FieldLayout& layout, Encoding encoding);

// value as UTF-8, converted to the output encoding and fitted as FitField
// does, with the text kept in UTF-8 beside it. Fails with the character
// that the output encoding cannot hold.
OrFailure<PreparedField> PrepareField(std::string_view utf8_value, const FieldLayout& layout,
                                      Encoding encoding);

}  // namespace corvella::cli
