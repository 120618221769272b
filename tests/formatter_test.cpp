// The field formatter: clean, cut to width with an observation, close with
// "|" and log the value before and after.
#include "formatter.h"

#include "context.h"
#include "output_files.h"
#include "statistics_report.h"
#include "test_support.h"

namespace corvella_test {
namespace {

// Checks the field formatter from the outside: the text it returns, the place it writes to, the
// log line it adds to the record and the note it leaves when a value is cut. The parameterised
// test does this for one FormatCase at a time, building the expected note with this function. Two
// further tests cover width zero and label padding, and the last runs the two character filters
// over the byte values 1 to 255.
std::string Overflow(const std::string& label, int permitted, std::size_t passed) {
    return label +
           "\tQuantidade de caracteres maior que o permitido - Permitido: " + std::to_string(permitted) +
           "; Passados: " + std::to_string(passed);
}

struct FormatCase {
    const char* name;
    bool numeric;
    // Counts the value without its closing "|": "abcde" fits a width of 5 and comes back as six
    // characters.
    int width;
    std::string input;
    std::string expected;  // the formatted field
    std::size_t passed;    // length reported in the overflow note; 0 for none
};

class Formatter : public LibraryTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(Formatter, FormatsLogsAndNotes) {
    Start();
    const FormatCase& c = GetParam();
    const std::string label = "Campo:  ";
    corvella::Record record;
    // Cleaning and cutting only shorten the input, so its length plus one byte for "|" is enough.
    // Empty input still needs that one byte.
    std::string buffer(c.input.size() + 1, '#');  // the room the formatter may use
    const std::string_view value =
        c.numeric ? corvella::FormatNumericField(record, c.input, buffer.data(),
                                                 static_cast<std::uint8_t>(c.width), label)
                  : corvella::FormatTextField(record, c.input, buffer.data(), c.width, label);
    EXPECT_EQ(value, c.expected);
    // The returned view points into the caller's buffer, which must therefore outlive it.
    EXPECT_EQ(value.data(), buffer.data()) << "written where it was asked to be";
    ASSERT_EQ(record.RecordLog.size(), 1u);
    // The log keeps the input as received, before cleaning, beside the finished field.
    EXPECT_EQ(corvella::LogLineText(record.RecordLog[0]),
              "\t" + label + "\t" + c.input + " -> " + c.expected);
    if (c.passed == 0) {
        EXPECT_TRUE(record.ObservationList.empty());
    } else {
        EXPECT_EQ(record.ObservationList, std::vector<std::string>{Overflow(label, c.width, c.passed)});
    }
}

const std::string k300(300, 'a');

// The length in the note is taken after cleaning. "  Loja!Bonita" loses two blanks and the "!", so
// 10 characters are reported against 8. "  ab!|cd" has eight characters but only four after
// cleaning, which fit, so there is no note.
INSTANTIATE_TEST_SUITE_P(
    Cases, Formatter,
    ::testing::Values(FormatCase{"empty text", false, 5, "", "|", 0},
                      FormatCase{"exact width", false, 5, "abcde", "abcde|", 0},
                      FormatCase{"one over", false, 5, "abcdef", "abcde|", 6},
                      FormatCase{"shop name with blanks and bang", false, 8, "  Loja!Bonita", "LojaBoni|",
                                 10},
                      FormatCase{"too long only before cleaning", false, 4, "  ab!|cd", "abcd|", 0},
                      FormatCase{"controls removed inside", false, 20, "a\tb\r\nc", "abc|", 0},
                      FormatCase{"blanks inside and at end stay", false, 20, "a b  ", "a b  |", 0},
                      FormatCase{"separator removed", false, 20, "a|b|", "ab|", 0},
                      FormatCase{"accented bytes kept", false, 20, "S\xE3o Jo\xE3o", "S\xE3o Jo\xE3o|", 0},
                      FormatCase{"300 at 255", false, 255, k300, std::string(255, 'a') + "|", 300},
                      FormatCase{"money with thousands point", true, 15, "1.234,56", "1234,56|", 0},
                      FormatCase{"minus and blanks dropped", true, 15, " -12,5 ", "12,5|", 0},
                      FormatCase{"decimal point runs digits together", true, 15, "1234.56", "123456|", 0},
                      FormatCase{"cep with hyphen", true, 8, "41720-050", "41720050|", 0},
                      FormatCase{"numeric overflow cut, not rounded", true, 6, "1234567,89", "123456|", 10},
                      FormatCase{"numeric empty", true, 8, "abc", "|", 0}),
    [](const ::testing::TestParamInfo<FormatCase>& info) {
        std::string name = info.param.name;
        // Test names may hold only letters, digits and underscores, so "300 at 255" becomes
        // 300_at_255. Two case names that differ only in punctuation would clash.
        for (char& c : name) {
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        }
        return name;
    });

TEST_F(LibraryTest, FormatterWidthZeroGivesEmptyValueAndLogsNothing) {
    Start();
    corvella::Record record;
    char buffer[4] = "old";
    // With width zero not even the closing "|" is returned, unlike an empty value at a real width.
    EXPECT_EQ(corvella::FormatTextField(record, "abc", buffer, 0, "x"), "");
    EXPECT_EQ(corvella::FormatNumericField(record, "123", buffer, 0, "x"), "");
    EXPECT_TRUE(record.RecordLog.empty());
    EXPECT_TRUE(record.ObservationList.empty());
}

TEST_F(LibraryTest, FormatterPadsTheLabelInTheLogAndInTheOverflowNote) {
    Start();
    corvella::Record record;
    // Room for the six input characters and the separator, although only five bytes are returned.
    char buffer[8];
    // The last argument is the width the label is padded to: "Campo:" has six characters and gains
    // four blanks.
    EXPECT_EQ(corvella::FormatTextField(record, "abcdef", buffer, 4, "Campo:", 10), "abcd|");
    ASSERT_EQ(record.RecordLog.size(), 1u);
    EXPECT_EQ(corvella::LogLineText(record.RecordLog[0]), "\tCampo:    \tabcdef -> abcd|");
    EXPECT_EQ(record.ObservationList, std::vector<std::string>{Overflow("Campo:    ", 4, 6)});
}

TEST(CharacterFilters, EveryByteValue) {
    std::string all;
    for (int c = 1; c < 256; ++c) all.push_back(static_cast<char>(c));
    const std::string stripped = corvella::StripInvalidChars(all);
    // Of the 255 bytes, the 31 control codes below the blank go, then "!" and "|", which leaves
    // 222.
    EXPECT_EQ(stripped.size(), 255u - 31u - 2u);
    EXPECT_EQ(stripped.find('!'), std::string::npos);
    EXPECT_EQ(stripped.find('|'), std::string::npos);
    // The filter keeps a leading blank, so the trimming seen in the cases above is a separate
    // step.
    EXPECT_EQ(stripped.front(), ' ');
    EXPECT_EQ(stripped.back(), '\xFF');
    // The comma comes first only because its byte value is below that of "0"; the filter keeps the
    // input's order.
    EXPECT_EQ(corvella::KeepNumericChars(all), ",0123456789");
    EXPECT_EQ(corvella::StripInvalidChars(""), "");
    EXPECT_EQ(corvella::KeepNumericChars(""), "");
}

}  // namespace
}  // namespace corvella_test
