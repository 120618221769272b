/*
 * Decodes text in one of three single-byte charsets to UTF-8, and guesses which of the three a
 * text is in. One table per charset maps bytes 0x80 to 0xFF to Unicode, and the compiler derives
 * from the tables what the guess needs to know of each byte. CharsetEvidence adds these facts, and
 * how each byte fits its neighbours, to a running score per charset; Likeliest then names the
 * highest. Decoding reads the tables directly and takes the charset from its caller.
 */
#include "text/single_byte_charsets.h"

#include "text/text_encoding.h"
#include "text_codec.h"

namespace corvella::cli {

namespace {

// Bytes 0x80 to 0xFF of each charset, as Unicode.
constexpr char32_t kWindows1252[128] = {
    0x20AC, 0x0000, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152,
    0x0000, 0x017D, 0x0000, 0x0000, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122,
    0x0161, 0x203A, 0x0153, 0x0000, 0x017E, 0x0178, 0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6,
    0x00A7, 0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF, 0x00B0, 0x00B1, 0x00B2, 0x00B3,
    0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF, 0x00C0,
    0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7, 0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD,
    0x00CE, 0x00CF, 0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7, 0x00D8, 0x00D9, 0x00DA,
    0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF, 0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7,
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF, 0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4,
    0x00F5, 0x00F6, 0x00F7, 0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF,
};
constexpr char32_t kMacRoman[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5,
    0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, 0x00F2, 0x00F4,
    0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6,
    0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8, 0x221E, 0x00B1, 0x2264, 0x2265,
    0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF,
    0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB, 0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5,
    0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044,
    0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02, 0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9,
    0x0131, 0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
};
constexpr char32_t kCp850[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE,
    0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA,
    0x00BA, 0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x00C1, 0x00C2, 0x00C0, 0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510, 0x2514,
    0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550,
    0x256C, 0x00A4, 0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE, 0x00CF, 0x2518, 0x250C,
    0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580, 0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4, 0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6,
    0x00A7, 0x00F7, 0x00B8, 0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,
};

// The position here is the index into kByteFacts and into CharsetEvidence's scores, so all three
// must keep the same length. The first entry wins ties.
constexpr std::array<SingleByteCharset, 3> kCharsets = {
    SingleByteCharset::Windows1252, SingleByteCharset::MacRoman, SingleByteCharset::Cp850};

// The letters Portuguese writes with a mark, in both cases, and the
// ordinal signs of "nº" and "1ª".
constexpr std::u32string_view kPortugueseLetters = U"áàâãçéêíóôõúüÁÀÂÃÇÉÊÍÓÔÕÚÜºª";

// Signs an item's text may well hold: degree, plus-minus, micro, the
// typographic quotes and dashes, the euro, no-break space, fractions and
// powers, multiplication.
constexpr std::u32string_view kUsualSigns = U"°±µ“”‘’–—€\u00A0½¼¾²³×§®©«»";

enum class Case : signed char { None, Lower, Upper };

// Knows ASCII and Latin-1 only: the signs 0xD7 and 0xF7 lie inside the letter ranges and are left
// out, and a letter above 0xFF, such as U+0152, has no case here.
constexpr Case CaseOf(char32_t c) {
    if ((c >= U'a' && c <= U'z') || (c >= 0xDF && c <= 0xFF && c != 0xF7)) return Case::Lower;
    if ((c >= U'A' && c <= U'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return Case::Upper;
    return Case::None;
}

// The marked letters Portuguese writes least, and only these.
constexpr std::u32string_view kRarerLetters = U"àüÀÜ";

// The order of the tests matters: the rarer letters are also in kPortugueseLetters and would get 3
// if that were asked first. Byte 0x87 shows the spread: it is U+2021 in Windows-1252 (-3), "á" in
// Mac Roman (3) and "ç" in code page 850 (3).
constexpr int Weight(char32_t c) {
    if (kRarerLetters.find(c) != std::u32string_view::npos) return 2;
    if (kPortugueseLetters.find(c) != std::u32string_view::npos) return 3;
    if (c >= 0xC0 && c <= 0xFF && c != 0xD7 && c != 0xF7) return 0;  // other Latin-1 letters
    if (kUsualSigns.find(c) != std::u32string_view::npos) return 0;
    return -3;  // box drawing, mathematics, Greek, ligatures, unassigned
}

constexpr const char32_t* TableOf(SingleByteCharset charset) {
    return charset == SingleByteCharset::MacRoman ? kMacRoman
           : charset == SingleByteCharset::Cp850  ? kCp850
                                                  : kWindows1252;
}

// Each upper-half byte's weight, case and whether it is "ç", in each
// charset, worked out once.
struct ByteFacts {
    // First index: the charset's place in kCharsets; second: the byte less 0x80. Weights run from
    // -3 to 3, so a signed char holds them.
    signed char weight[3][128];
    Case letter_case[3][128];
    bool cedilla[3][128];
};

// Runs at compile time through kByteFacts, so a change to a table, a weight or a letter list
// reaches the scores with no other edit.
constexpr ByteFacts MakeByteFacts() {
    ByteFacts facts{};
    for (std::size_t i = 0; i < kCharsets.size(); ++i) {
        for (std::size_t byte = 0; byte < 128; ++byte) {
            // An unassigned byte is 0 in the table and so gets weight -3 and no case.
            const char32_t c = TableOf(kCharsets[i])[byte];
            facts.weight[i][byte] = static_cast<signed char>(Weight(c));
            facts.letter_case[i][byte] = CaseOf(c);
            facts.cedilla[i][byte] = c == U'ç' || c == U'Ç';
        }
    }
    return facts;
}

constexpr ByteFacts kByteFacts = MakeByteFacts();

// How well a letter's case fits the ASCII letters beside it: +1 for each
// of the same case; an upper-case letter starting a word in lower case
// ("Óleo") fits too; a lower-case letter before an upper-case one, or an
// upper-case one inside a lower-case word, does not (-1).
int CaseAgreement(Case mine, unsigned char before, unsigned char after) {
    if (mine == Case::None) return 0;
    // A neighbour above 0x7F counts as no letter: which one it is depends on the charset, and the
    // raw neighbours are the same for all three.
    const Case left = before < 0x80 ? CaseOf(before) : Case::None;
    const Case right = after < 0x80 ? CaseOf(after) : Case::None;
    int agreement = 0;
    // A capital after a lower-case letter costs a point, but a small letter after a capital costs
    // nothing, as words begin that way: in "Não" the "ã" gets 0 from the "N" and 1 from the "o".
    if (left != Case::None) agreement += left == mine ? 1 : mine == Case::Upper ? -1 : 0;
    if (right != Case::None) {
        if (right == mine) {
            agreement += 1;
        } else if (mine == Case::Lower || left != Case::None) {
            agreement -= 1;
        } else {
            agreement += 1;  // a capital starting a word
        }
    }
    return agreement;
}

// "ç" before a, o or u, as Portuguese writes it.
int CedillaBeforeVowel(bool cedilla, unsigned char after) {
    // Compares the raw next byte, so only unmarked vowels count: "ça" earns the point, "ção" does
    // not, its "ã" being a byte above 0x7F.
    switch (after) {
        case 'a':
        case 'o':
        case 'u':
        case 'A':
        case 'O':
        case 'U':
            return cedilla ? 1 : 0;
        default:
            return 0;
    }
}

}  // namespace

char32_t UpperHalfCharacter(SingleByteCharset charset, unsigned char byte) {
    return byte < 0x80 ? byte : TableOf(charset)[byte - 0x80];
}

// Copies each run of ASCII whole and looks up only the bytes between runs. The reserve allows for
// one byte in eight growing by one; the string grows by itself when a text needs more.
std::string SingleByteToUtf8(std::string_view bytes, SingleByteCharset charset) {
    std::string utf8;
    utf8.reserve(bytes.size() + bytes.size() / 8);
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t ascii = AsciiPrefix(bytes.substr(at));
        utf8.append(bytes, at, ascii);
        at += ascii;
        // The ASCII run may have reached the end of the text, with no byte left to look up.
        if (at < bytes.size())
            corvella::text::AppendUtf8(UpperHalfCharacter(charset, static_cast<unsigned char>(bytes[at++])),
                                       utf8);
    }
    return utf8;
}

std::string CharsetName(SingleByteCharset charset) {
    switch (charset) {
        case SingleByteCharset::MacRoman:
            return "Mac Roman";
        case SingleByteCharset::Cp850:
            return "CP850 (MS-DOS)";
        case SingleByteCharset::Windows1252:
            break;
    }
    return "Windows-1252";
}

// Only bytes above 0x7F are scored, since ASCII reads the same in all three charsets. Calls add
// up, but neighbours are sought within one piece: a letter at its edge is judged as if beside a
// space, so pieces are best cut between words.
void CharsetEvidence::Add(std::string_view bytes) {
    for (std::size_t at = AsciiPrefix(bytes); at < bytes.size();
         at += 1 + AsciiPrefix(bytes.substr(at + 1))) {
        const auto byte = static_cast<unsigned char>(bytes[at]);
        const auto before = at > 0 ? static_cast<unsigned char>(bytes[at - 1]) : ' ';
        const auto after = at + 1 < bytes.size() ? static_cast<unsigned char>(bytes[at + 1]) : ' ';
        for (std::size_t i = 0; i < kCharsets.size(); ++i) {
            // The loop stops only at bytes of 0x80 and above, so the index is never negative. For
            // "ação" in code page 850 (61 87 C6 6F), byte 87 adds -3 for Windows-1252, 4 for Mac
            // Roman and 4 for code page 850; byte C6 adds 1, -3 and 4. The totals are -2, 1 and 8.
            scores_[i] += kByteFacts.weight[i][byte - 0x80] +
                          CaseAgreement(kByteFacts.letter_case[i][byte - 0x80], before, after) +
                          CedillaBeforeVowel(kByteFacts.cedilla[i][byte - 0x80], after);
        }
    }
}

SingleByteCharset CharsetEvidence::Likeliest() const {
    std::size_t best = 0;
    // Only a strictly higher score replaces the best, so a text with no byte above 0x7F, all
    // scores 0, comes out as Windows-1252.
    for (std::size_t i = 1; i < kCharsets.size(); ++i)
        if (scores_[i] > scores_[best]) best = i;
    return kCharsets[best];
}

}  // namespace corvella::cli
