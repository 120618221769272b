/*
 * Converts by code point, decoding one character and encoding it again, with wchar_t of either two
 * or four bytes. Surrogate pairs are made and joined only where wchar_t has two bytes.
 */
#include "utf16.h"

#include "text_codec.h"

namespace demo {

static_assert(sizeof(wchar_t) == 2 || sizeof(wchar_t) == 4);

std::wstring Utf8ToUtf16(std::string_view text) {
    std::wstring wide;
    wide.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        char32_t character = 0;
        std::size_t length = corvella::text::DecodeUtf8(text, at, character);
        // A length of 0 marks bad input; stepping one byte replaces it and keeps the loop moving.
        if (length == 0) character = 0xFFFD, length = 1;
        if (sizeof(wchar_t) == 2 && character > 0xFFFF) {
            // U+1F600 leaves 0xF600 here, which splits into 0xD83D and 0xDE00.
            character -= 0x10000;
            wide.push_back(static_cast<wchar_t>(0xD800 + (character >> 10)));
            wide.push_back(static_cast<wchar_t>(0xDC00 + (character & 0x3FF)));
        } else {
            wide.push_back(static_cast<wchar_t>(character));
        }
        at += length;
    }
    return wide;
}

std::string Utf16ToUtf8(std::wstring_view text) {
    std::string narrow;
    narrow.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        auto character = static_cast<char32_t>(text[at]);
        const bool high = character >= 0xD800 && character <= 0xDBFF;
        const bool low = character >= 0xDC00 && character <= 0xDFFF;
        if (sizeof(wchar_t) == 2 && high && at + 1 < text.size() && text[at + 1] >= 0xDC00 &&
            text[at + 1] <= 0xDFFF) {
            // ++at consumes the low half, so the loop does not read it again as a lone surrogate.
            character = 0x10000 + ((character - 0xD800) << 10) + (static_cast<char32_t>(text[++at]) - 0xDC00);
        } else if (high || low || character > 0x10FFFF) {
            character = 0xFFFD;
        }
        corvella::text::AppendUtf8(character, narrow);
    }
    return narrow;
}

}  // namespace demo
