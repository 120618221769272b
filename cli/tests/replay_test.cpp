// corvella replay, end to end.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "cli_runner.h"

namespace corvella::cli::testing {
namespace {

namespace fs = std::filesystem;

// Runs corvella replay on FCI text files and checks the exit status, the messages and the bytes of
// the FCI.txt it writes. The input is the result of a fresh generate run, an edited copy of the
// example fixture, or a few lines written here. Output goes to an "out" folder in the test's
// ScratchDir, where the test reads it back or checks that it was not made. Status 0 goes with a
// faithful copy, 1 with findings in the records, and 2 with malformed lines.
ProgramRun Replay(const ScratchDir& scratch, const fs::path& file) {
    return RunCorvella({"replay", file.string(), "--input", (ExamplesDir() / "reference").string(),
                        "--output", (scratch / "out").string()});
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
    // Changes the first match and no later one. A pattern that is not found leaves the text as it
    // was, without an error, so patterns must follow the fixture byte for byte.
    const std::size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

std::string WithLfEndings(std::string text) {
    std::string out;
    for (const char c : text) {
        if (c != '\r') out += c;
    }
    return out;
}

TEST(Replay, GeneratedFileIsReproducedByteForByte) {
    ScratchDir first;
    ASSERT_EQ(RunCorvella({"generate", (ExamplesDir() / "items.csv").string(), "--company",
                           (ExamplesDir() / "company.ini").string(), "--input",
                           (ExamplesDir() / "reference").string(), "--output", (first / "out").string()})
                  .status,
              0);
    // A second directory keeps replay from writing its FCI.txt over the file it is reading.
    ScratchDir second;
    const ProgramRun run = Replay(second, first / "out" / "FCI.txt");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadBytes(second / "out" / "FCI.txt"), ReadBytes(first / "out" / "FCI.txt"));
}

TEST(Replay, HandMadeFileGetsItsTotalsRecomputedAndUnknownCodesReported) {
    ScratchDir scratch;
    const std::string expected = ReadBytes(FixturesDir() / "example-FCI.txt");
    // LF line ends, wrong totals everywhere, one 9900 line missing, and a
    // record type the layout does not have.
    std::string hand_made = WithLfEndings(expected);
    // In the fixture block 0 has 4 lines, block 5 has 22 (5001, twenty items, 5990) and block 9
    // has 14, which together make the 40 of record 9999. These edits break the counts, and replay
    // must reach them again from the records.
    hand_made = Replace(hand_made, "|0990|4|", "|0990|7|");
    hand_made = Replace(hand_made, "|5990|22|", "|5990|1|");
    hand_made = Replace(hand_made, "|9900|5020|20|\n", "");
    hand_made = Replace(hand_made, "|9990|14|", "|9990|3|");
    hand_made = Replace(hand_made, "|9999|40|", "|9999|0|\n");
    hand_made = Replace(hand_made, "|5001|\n", "|5001|\n|5030|extra|\n");
    ASSERT_NE(hand_made, WithLfEndings(expected));
    WriteBytes(scratch / "hand.txt", hand_made);

    const ProgramRun run = Replay(scratch, scratch / "hand.txt");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("hand.txt: line 6: unknown record code \"5030\""), std::string::npos) << run.err;
    // Compared with the CRLF original: totals are counted afresh, the 9900 line comes back and the
    // unknown record is left out, although the run exits 1.
    EXPECT_EQ(ReadBytes(scratch / "out" / "FCI.txt"), expected);
}

TEST(Replay, RejectedRecordIsReportedWithItsLine) {
    ScratchDir scratch;
    std::string file = ReadBytes(FixturesDir() / "example-FCI.txt");
    // The last check digit of this CNPJ is 1 (its weighted sum 208 leaves 10 when divided by 11),
    // so a 2 makes the number invalid.
    file = Replace(file, "|0010|47318562000141|", "|0010|47318562000142|");
    WriteBytes(scratch / "fci.txt", file);
    const ProgramRun run = Replay(scratch, scratch / "fci.txt");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("fci.txt: line 3, record 0010"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("-2   CNPJ Inv\xC3\xA1lido : 47318562000142|"), std::string::npos) << run.out;
    EXPECT_EQ(ReadBytes(scratch / "out" / "FCI.txt").find("|0010|"), std::string::npos);
}

TEST(Replay, MalformedLinesStopBeforeWriting) {
    struct Case {
        const char* line;
        const char* message;
    };
    // The record code does not count as a field: the first line holds Motor, 84073490 and A-1, 3
    // of the 8. The second lacks the opening bar.
    for (const Case& c : {Case{"|5020|Motor|84073490|A-1|", "line 2: record 5020 has 8 fields, this line 3"},
                          Case{"0000|x|", "line 2: not a record line"}}) {
        ScratchDir scratch;
        WriteBytes(scratch / "bad.txt", std::string("|0001|texto|\r\n") + c.line + "\r\n");
        const ProgramRun run = Replay(scratch, scratch / "bad.txt");
        EXPECT_EQ(run.status, 2) << c.line;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(scratch / "out"));
    }
}

// A damaged file is never passed as correct: each case changes the example
// file one way, and replay must exit 1 naming the damage.
struct DamageCase {
    const char* name;
    std::function<std::string(std::string)> damage;
    std::string named;  // in stdout
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DamageCase; without it a failure would print the struct's raw bytes.
void PrintTo(const DamageCase& c, std::ostream* out) { *out << c.name; }

class DamagedFile : public ::testing::TestWithParam<DamageCase> {};

const std::string kFirstItem =
    "|5020|Motor de combust\xC3\xA3o interna de 4 cilindros, 1.600 "
    "cm\xC2\xB3|84073490|MVP-0001|7891234010018|UN|"
    "18450,00|7012,35|38,01|\r\n";

// The line passed in must include its line end, or an empty line would stay behind.
std::string Remove(std::string text, const std::string& line) { return Replace(text, line, ""); }

TEST_P(DamagedFile, IsReportedAndExits1) {
    ScratchDir scratch;
    const std::string example = ReadBytes(FixturesDir() / "example-FCI.txt");
    const std::string damaged = GetParam().damage(example);
    // Replace gives back the same text when its pattern is missing; without this check such a case
    // would run on an undamaged file.
    ASSERT_NE(damaged, example) << "the case changes nothing";
    WriteBytes(scratch / "fci.txt", damaged);
    const ProgramRun run = Replay(scratch, scratch / "fci.txt");
    EXPECT_EQ(run.status, 1) << run.out << run.err;
    EXPECT_NE(run.out.find(GetParam().named), std::string::npos) << run.out;
}

// The expected texts carry the numbers of each mismatch: with one item gone, 9900 still says 20
// while 19 lines are left. The GTIN's first twelve digits give a weighted sum of 62, so its check
// digit is 8 and a 9 is wrong. The last argument names the cases for GoogleTest, which accepts no
// spaces or punctuation there.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedFile,
    ::testing::Values(
        DamageCase{"WrongTotal", [](std::string f) { return Replace(f, "|0990|4|", "|0990|5|"); },
                   "|0990|5| gives 5, but block 0's lines are 4"},
        DamageCase{"ItemRemoved", [](std::string f) { return Remove(f, kFirstItem); },
                   "|9900|5020|20| gives 20, but the 5020 lines are 19"},
        DamageCase{"OpeningRemoved", [](std::string f) { return f.substr(f.find("\r\n") + 2); },
                   "record 0000 is missing"},
        DamageCase{"Block9Removed", [](std::string f) { return f.substr(0, f.find("|9001|")); },
                   "record 9999 is missing"},
        DamageCase{"ItemAfterBlockClosing",
                   [](std::string f) {
                       // Taking the item out before putting it back after 5990 keeps the number of
                       // 5020 lines at 20, so the order is what is left to report.
                       f = Remove(f, kFirstItem);
                       return Replace(f, "|5990|22|\r\n", "|5990|22|\r\n" + kFirstItem);
                   },
                   "record 5020 after record 5990, out of order"},
        DamageCase{
            "TextTooWide",
            [](std::string f) { return Replace(f, "|MVP-0001|", "|MVP-0001" + std::string(60, 'X') + "|"); },
            "(a field cut or changed)"},
        DamageCase{"SixteenDigitValue",
                   [](std::string f) { return Replace(f, "|18450,00|", "|1234567890123456|"); },
                   "(a field cut or changed)"},
        DamageCase{"GtinCheckDigit",
                   [](std::string f) { return Replace(f, "|7891234010018|", "|7891234010019|"); },
                   "GTIN 7891234010019: wrong check digit"},
        DamageCase{"LfLineEnds", [](std::string f) { return WithLfEndings(f); }, "its lines end with LF"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace corvella::cli::testing
