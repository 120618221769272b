// The two conversions whose faults would silently change an FCI's content:
// numbers as people write them, and cuts of UTF-8 text to a width in bytes.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

#include "input/number_text.h"
#include "records/library_writers.h"
#include "text/single_byte_charsets.h"
#include "text/text_encoding.h"
#include "text_codec.h"

namespace corvella::cli {
namespace {

// Checks text conversions against tables of expected results and against seeded random numbers.
// Number texts go through ParseNumber, which gives either an error or a reading; the reading is
// then compared as decimal-comma text and as a double. The other tests cut UTF-8 at a byte width
// and encode Portuguese texts in three charsets to see whether CharsetEvidence recognizes them.
// The tests share no state, so they can run in any order.
struct NumberCase {
    const char* text;
    // Auto lets the text itself decide which mark is the decimal one; Comma and Point fix it, and
    // the other mark can then only group thousands.
    DecimalMark mark;
    const char* library_form;  // nullptr: an error
    // Set where a single mark has three digits after it and could be either kind, as in "1.234".
    bool ambiguous;
};

TEST(ParseNumber, ReadsEveryUsualWritingIntoTheLibraryForm) {
    // Under Auto the last of two different marks is the decimal one, and a repeated mark groups:
    // "1,234,567.5" is 1234567,5. A lone mark before three digits is taken as decimal but flagged,
    // unless grouping is impossible, as in "0.125" or "12345.678". With Comma fixed, "1.234" is
    // 1234, while "1234.56" is an error because 56 is no group of three.
    const NumberCase cases[] = {
        {"1.234,56", DecimalMark::Auto, "1234,56", false},
        {"1234,56", DecimalMark::Auto, "1234,56", false},
        {"1234.56", DecimalMark::Auto, "1234,56", false},
        {"1,234.56", DecimalMark::Auto, "1234,56", false},
        {"1.234.567", DecimalMark::Auto, "1234567", false},
        {"1,234,567.5", DecimalMark::Auto, "1234567,5", false},
        {" 42 ", DecimalMark::Auto, "42", false},
        {"0.125", DecimalMark::Auto, "0,125", false},
        {"12345.678", DecimalMark::Auto, "12345,678", false},
        {",5", DecimalMark::Auto, "0,5", false},
        {"1.234", DecimalMark::Auto, "1,234", true},
        {"12,500", DecimalMark::Auto, "12,500", true},
        {"1.234", DecimalMark::Comma, "1234", false},
        {"1.234", DecimalMark::Point, "1,234", false},
        {"1234.56", DecimalMark::Comma, nullptr, false},
        {"1.234,56", DecimalMark::Point, nullptr, false},
        {"0.617", DecimalMark::Comma, nullptr, false},
        {"12.34.56", DecimalMark::Auto, nullptr, false},
        {"1,2,3", DecimalMark::Auto, nullptr, false},
        {"12,", DecimalMark::Auto, nullptr, false},
        {"R$ 12", DecimalMark::Auto, "12", false},
        {"R$ 1.234,56", DecimalMark::Auto, "1234,56", false},
        {"1 234,56", DecimalMark::Auto, "1234,56", false},
        {"1\xC2\xA0"
         "234\xC2\xA0"
         "567,5",
         DecimalMark::Auto, "1234567,5", false},
        {"0012,30", DecimalMark::Auto, "12,30", false},
        {"1 23,5", DecimalMark::Auto, nullptr, false},
        {"12 3456", DecimalMark::Auto, nullptr, false},
        {"R$", DecimalMark::Auto, nullptr, false},
        {"-5", DecimalMark::Auto, nullptr, false},
        {"", DecimalMark::Auto, nullptr, false},
    };
    for (const NumberCase& c : cases) {
        const ParsedNumber parsed = ParseNumber(c.text, c.mark);
        // Error cases end here: they have no library form to compare, and a null pointer must not
        // reach the string comparison below.
        if (c.library_form == nullptr) {
            EXPECT_TRUE(parsed.error.has_value())
                << '"' << c.text << "\" read as " << parsed.reading.LibraryForm();
            continue;
        }
        // The reading counts only when there is no error, so a failure ends the test here, before
        // the reading is used.
        ASSERT_FALSE(parsed.error.has_value()) << '"' << c.text << "\": " << *parsed.error;
        EXPECT_EQ(parsed.reading.LibraryForm(), c.library_form) << c.text;
        EXPECT_EQ(parsed.ambiguous, c.ambiguous) << c.text;
    }
    // This comparison allows a few units in the last place; the next test demands the exact
    // double.
    EXPECT_DOUBLE_EQ(ParseNumber("1.234,56", DecimalMark::Auto).reading.Value(), 1234.56);
}

// Values are read without strtod where the digits allow; the reading must
// be the very double strtod gives, or computed coefficients would differ
// in their last decimal between builds.
TEST(NumberReading, ValueIsTheDoubleStrtodReads) {
    // The fixed seed repeats the same numbers on every run with a given standard library; the
    // distributions may draw differently in another one.
    std::mt19937 random(20261216);
    // Up to 12 + 8 = 20 digits, so the cases fall on both sides of 2^53 (16 digits), past which a
    // double cannot hold every integer.
    std::uniform_int_distribution<int> digit(0, 9), integer_length(1, 12), decimals_length(0, 8);
    for (int i = 0; i < 20000; ++i) {
        corvella::cli::NumberReading reading;
        for (int n = integer_length(random); n > 0; --n)
            reading.integer_digits += static_cast<char>('0' + digit(random));
        for (int n = decimals_length(random); n > 0; --n)
            reading.decimal_digits += static_cast<char>('0' + digit(random));
        // The extra 0 does not change the value and leaves a digit after the point when no
        // decimals were drawn: "12" and no decimals give "12.0".
        const std::string c_form = reading.integer_digits + "." + reading.decimal_digits + "0";
        ASSERT_EQ(reading.Value(), std::strtod(c_form.c_str(), nullptr)) << c_form;
    }
    // Twenty nines are more than an unsigned 64-bit integer can hold, and the 18-digit number is
    // past 2^53, so neither can be converted exactly through a plain integer.
    for (const char* digits : {"0", "1", "99999999999999999999", "123456789012345678"}) {
        const corvella::cli::NumberReading reading{digits, "5"};
        EXPECT_EQ(reading.Value(), std::strtod((std::string(digits) + ".5").c_str(), nullptr)) << digits;
    }
}

TEST(WholeCharacterPrefix, NeverEndsInsideAUtf8Character) {
    // The literal is split before the b, which would otherwise be read as another digit of the
    // \xAC escape.
    const std::string text =
        "a\xC3\xA7\xE2\x82\xAC"
        "b";  // a ç € b: 1 + 2 + 3 + 1 bytes
    // Indexed by width. Width 2 falls inside the ç and goes back to 1, widths 4 and 5 fall inside
    // the € and go back to 3, and width 8 is past the end and gives the whole 7 bytes.
    const std::size_t expected_utf8[] = {0, 1, 1, 3, 3, 3, 6, 7, 7};
    for (std::size_t width = 0; width < std::size(expected_utf8); ++width) {
        EXPECT_EQ(WholeCharacterPrefix(text, width, Encoding::Utf8), expected_utf8[width]) << width;
        // In a single-byte charset any cut is between characters, so only the length of the text
        // limits the width: width 2 stays 2 here.
        EXPECT_EQ(WholeCharacterPrefix(text, width, Encoding::Cp1252), std::min(width, text.size())) << width;
    }
}

}  // namespace
}  // namespace corvella::cli

namespace corvella::cli {
namespace {

// Short item texts, each written in the three single-byte charsets, are
// read back in the charset they were written in. (One marked capital alone,
// as in "Éter", can be read either way; these have more to go on.)
TEST(CharsetEvidence, ShortPortugueseTextsAreReadInTheirOwnCharset) {
    // One array element is one character, so the same text can be encoded in any of the charsets
    // below.
    const char32_t* texts[] = {
        U"Válvula de pressão",
        U"VÁLVULA DE PRESSÃO",
        U"Motor de combustão interna",
        U"Ação;Descrição;Preço",
        U"PEÇA DE REPOSIÇÃO",
        U"Conexão 3/4 em latão nº 2",
        U"Parafuso sextavado M8 x 30 (aço inox)",
        U"TUBO DE AÇO GALVANIZADO",
        U"Lâmpada fluorescente, 20 W",
        U"Pistão de alumínio",
        U"Ímã de ferrite",
        U"Açúcar cristal",
        U"Éter etílico",
        U"Índice de refração",
        U"Óleo lubrificante para câmbio",
        U"Rolamento rígido de esferas",
        U"Câmara de ar",
        U"SENSOR DE PRESSÃO DE ÓLEO",
    };
    for (const SingleByteCharset charset :
         {SingleByteCharset::Windows1252, SingleByteCharset::MacRoman, SingleByteCharset::Cp850}) {
        for (const char32_t* text : texts) {
            std::string bytes;
            for (const char32_t* c = text; *c != 0; ++c) {
                // ASCII is the same in the three charsets; other characters start at -1, to be
                // looked for in the upper half.
                int found = *c < 0x80 ? static_cast<int>(*c) : -1;
                // Turns the charset's table around by trying the upper bytes in order: á is found
                // at 0xE1 in Windows-1252, 0x87 in Mac Roman and 0xA0 in CP850.
                for (int byte = 0x80; byte < 0x100 && found < 0; ++byte)
                    if (UpperHalfCharacter(charset, static_cast<unsigned char>(byte)) == *c) found = byte;
                // A character the charset lacks would otherwise be stored as byte 0xFF, the cast
                // of -1, and spoil the sample.
                ASSERT_GE(found, 0) << "no byte for U+" << std::hex << static_cast<unsigned>(*c);
                bytes += static_cast<char>(found);
            }
            // New for each text, so that one short text has to be enough and earlier ones lend it
            // no evidence.
            CharsetEvidence evidence;
            evidence.Add(bytes);
            EXPECT_EQ(CharsetName(evidence.Likeliest()), CharsetName(charset)) << bytes;
            // And back to the text, as UTF-8.
            if (charset != SingleByteCharset::Windows1252) {
                // The expected UTF-8 is built from the code points, not from the encoded bytes, so
                // it does not depend on the conversion being tested.
                std::string utf8;
                for (const char32_t* c = text; *c != 0; ++c) corvella::text::AppendUtf8(*c, utf8);
                EXPECT_EQ(SingleByteToUtf8(bytes, charset), utf8);
            }
        }
    }
}

}  // namespace
}  // namespace corvella::cli
