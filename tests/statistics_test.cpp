// The statistics report written to log.txt when a session ends.
#include <algorithm>

#include "context.h"
#include "formatter.h"
#include "output_files.h"
#include "platform.h"
#include "statistics_report.h"
#include "test_support.h"

namespace corvella_test {
namespace {

// Checks the statistics report, first through the percentage formatters alone and then through
// whole sessions. Record calls raise counters for each record type, and Finaliza_FCI turns them
// into the table in log.txt, so the file is read only after the session has ended. The tests that
// compare with the run's decimal separator are skipped when no expected one is set.
const char* kRule = "-----------------------------------------------------";

// The decimal separator of this run; tests that print one need to know it.
#define REQUIRE_SEPARATOR(name)                   \
    const char name = ExpectedDecimalSeparator(); \
    if (name == '\0') GTEST_SKIP() << "CORVELLA_EXPECTED_DECIMAL_SEPARATOR is not set"

// Expected texts are written with a comma and every comma is swapped for the run's separator: with
// '.', "3,13%" becomes "3.13%".
std::string Percent(const char* digits, char separator) {
    std::string text = digits;
    std::replace(text.begin(), text.end(), ',', separator);
    return text;
}

// The two formatters differ only when the third decimal is an exact half and the digit before it
// is even. 1/32 is 3.125%, so a row gives 3,13 and the total 3,12. 3/32 is 9.375%, where both give
// 9,38 because 8 is already the even neighbour.
TEST(Percentages, RowsRoundHalvesAwayFromZeroAndTotalsToEven) {
    struct Case {
        std::int64_t errors, decided;
        const char* row;
        const char* total;
    } cases[] = {
        {0, 1, "0,00", "0,00"},   {1, 1, "100,00", "100,00"}, {1, 3, "33,33", "33,33"},
        {2, 3, "66,67", "66,67"}, {1, 8, "12,50", "12,50"},   {1, 32, "3,13", "3,12"},
        {3, 32, "9,38", "9,38"},  {1, 2, "50,00", "50,00"},   {0, 0, "0,00", "0,00"},
        {1, 160, "0,63", "0,62"}, {7, 160, "4,38", "4,38"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.errors) + "/" + std::to_string(c.decided));
        // The 0/0 case must give "0,00" and not divide by zero, since a session without records
        // still prints a total.
        EXPECT_EQ(corvella::FormatRowPercentage(c.errors, c.decided, ','), c.row);
        EXPECT_EQ(corvella::FormatTotalPercentage(c.errors, c.decided, ','), c.total);
    }
    EXPECT_EQ(corvella::FormatRowPercentage(1, 3, '.'), "33.33");
}

using StatisticsReport = LibraryTest;

TEST_F(StatisticsReport, FollowsTheRegionalSettings) {
    REQUIRE_SEPARATOR(separator);
    EXPECT_EQ(corvella::platform::DecimalSeparator(), separator);
}

TEST_F(StatisticsReport, EmptySessionHasSixLines) {
    REQUIRE_SEPARATOR(separator);
    Start();
    Finaliza_FCI();
    // The two rules enclose the rows, so with no records they stand next to each other.
    EXPECT_EQ(ReadLines(Output("log.txt")),
              (std::vector<std::string>{"Estast\xEDsticas dos Registros:", "",
                                        "REGISTROS\tOK\tOBS\tERROS\t%ERRO\tTOTAL", kRule, kRule,
                                        "Total\t\t0\t0\t0\t" + Percent("0,00%", separator) + "\t0"}));
}

TEST_F(StatisticsReport, AcceptedRejectedAndObservedRecords) {
    REQUIRE_SEPARATOR(separator);
    Start();
    ASSERT_EQ(Registro0000("58297038000239", "Nome", "1.0"), 0);
    // Rejected (state ZZ) after an observation (a CEP longer than its width).
    ASSERT_EQ(Registro0010("58297038000239", "Nome", "1", "Rua", "417200501", "Cidade", "ZZ"), -1);
    Finaliza_FCI();
    // Record 0010 counts under both OBS and ERROS but once in TOTAL, which is OK plus ERROS: 0 + 1
    // = 1. The last line sums the columns and works out its own percentage, 1 error in 2 records,
    // so 50,00%.
    EXPECT_EQ(ReadLines(Output("log.txt")),
              (std::vector<std::string>{"Estast\xEDsticas dos Registros:", "",
                                        "REGISTROS\tOK\tOBS\tERROS\t%ERRO\tTOTAL", kRule,
                                        "Registro 0000\t1\t0\t0\t" + Percent("0,00%", separator) + "\t1",
                                        "Registro 0010\t0\t1\t1\t" + Percent("100,00%", separator) + "\t1",
                                        kRule, "Total\t\t1\t1\t1\t" + Percent("50,00%", separator) + "\t2"}));
}

TEST_F(StatisticsReport, RowAndTotalRoundTheSameHalfDifferently) {
    REQUIRE_SEPARATOR(separator);
    Start();
    // 31 accepted items and one rejected make 1 error in 32, exactly 3.125%, the half on which the
    // two roundings part. With a single record type, the row and the total have the same counts,
    // so only the rounding can make them differ.
    for (int item = 0; item < 31; ++item) {
        ASSERT_EQ(Registro5020("Item", "84073490", "c", "", "UN", "1,00", "0,50", "50,00"), 0);
    }
    ASSERT_EQ(Registro5020("Item", "99999999", "c", "", "UN", "1,00", "0,50", "50,00"), -1);
    Finaliza_FCI();
    const std::vector<std::string> lines = ReadLines(Output("log.txt"));
    // Six lines as in an empty report, plus one row for the only record type used.
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[4], "Registro 5020\t31\t0\t1\t" + Percent("3,13%", separator) + "\t32");
    EXPECT_EQ(lines[6], "Total\t\t31\t0\t1\t" + Percent("3,12%", separator) + "\t32");
}

TEST_F(StatisticsReport, IsAppendedAfterALogFileMadeDuringTheSession) {
    REQUIRE_SEPARATOR(separator);
    (void)separator;
    Start();
    // Written after the start, because a log.txt present before it would be removed. Seven lines
    // are then expected: this one and the six of an empty report.
    WriteFile(Output("log.txt"), "someone else\r\n");
    Finaliza_FCI();
    const std::vector<std::string> lines = ReadLines(Output("log.txt"));
    ASSERT_EQ(lines.size(), 7u);
    EXPECT_EQ(lines[0], "someone else");
    EXPECT_EQ(lines[1], "Estast\xEDsticas dos Registros:");
}

}  // namespace
}  // namespace corvella_test
