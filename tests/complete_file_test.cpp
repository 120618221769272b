// A complete FCI file: every writer once, in the required order, with 0, 1
// and 3 items; the whole FCI.txt and log.txt compared byte for byte.
#include <algorithm>

#include "test_support.h"

namespace corvella_test {
namespace {

// Runs one whole session per example, calls the writers in file order and compares the two output
// files with hand-written lines. An Example pairs a number of items with the FCI.txt that must
// result, and the expected log.txt is worked out from the same number in the test body. The calls
// depend on order, because the closing records count what the session has accepted before them.
// FCI.txt is compared whether or not the log check runs.
struct Example {
    int items;
    std::vector<std::string> fci;
};

// The exact line that one Registro5020 call in the test must produce, so its fields and that
// call's arguments have to change together.
const std::string kItemLine = "|5020|Motor|84073490|M-1|07123456789012|UN|9123,45|4567,89|50,07|";

// Joins the parts in order, so that the examples can share the opening lines and spell out only
// what changes with the item count.
std::vector<std::string> Lines(std::initializer_list<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The 4 in the 0990 line counts 0000, 0001, 0010 and the 0990 line itself. The 5001 line already
// belongs to the next block and is not in that count.
const std::vector<std::string> kBlock0 = {
    "|0000|58297038000239|Nome do contribuinte|1.0|", "|0001|Texto padr\xE3o|",
    "|0010|58297038000239|NOME RAZAO SOCIAL|0761524900183|Endere\xE7o|41720050|S\xE3o Jo\xE3o|DF|",
    "|0990|4|", "|5001|"};

// The totals follow from the lines. With no items there are 5 opening lines, 5990, 9001, ten 9900
// lines, 9990 and 9999, which makes 19. The 9990 line says 13: 9001, the ten, itself and 9999. A
// first item adds its own line and a 9900 line for type 5020, giving 21; two more items add only
// themselves, giving 23.
const std::vector<Example>& Examples() {
    static const std::vector<Example> examples = {
        {0, Lines({kBlock0,
                   {"|5990|2|", "|9001|", "|9900|0000|1|", "|9900|0001|1|", "|9900|0010|1|", "|9900|0990|1|",
                    "|9900|5001|1|", "|9900|5990|1|", "|9900|9001|1|", "|9900|9900|10|", "|9900|9990|1|",
                    "|9900|9999|1|", "|9990|13|", "|9999|19|"}})},
        {1, Lines({kBlock0,
                   {kItemLine, "|5990|3|", "|9001|", "|9900|0000|1|", "|9900|0001|1|", "|9900|0010|1|",
                    "|9900|0990|1|", "|9900|5001|1|", "|9900|5020|1|", "|9900|5990|1|", "|9900|9001|1|",
                    "|9900|9900|11|", "|9900|9990|1|", "|9900|9999|1|", "|9990|14|", "|9999|21|"}})},
        {3, Lines({kBlock0,
                   {kItemLine, kItemLine, kItemLine, "|5990|5|", "|9001|", "|9900|0000|1|", "|9900|0001|1|",
                    "|9900|0010|1|", "|9900|0990|1|", "|9900|5001|1|", "|9900|5020|3|", "|9900|5990|1|",
                    "|9900|9001|1|", "|9900|9900|11|", "|9900|9990|1|", "|9900|9999|1|", "|9990|14|",
                    "|9999|23|"}})},
    };
    return examples;
}

class CompleteFile : public LibraryTest, public ::testing::WithParamInterface<Example> {};

TEST_P(CompleteFile, MatchesTheLayoutByteForByte) {
    const Example& example = GetParam();
    Start();
    EXPECT_EQ(Registro0000("58297038000239", "Nome do contribuinte", "1.0"), 0);
    EXPECT_EQ(Registro0001("Texto padr\xE3o"), 0);
    EXPECT_EQ(Registro0010("58297038000239", "NOME RAZAO SOCIAL", "0761524900183", "Endere\xE7o", "41720050",
                           "S\xE3o Jo\xE3o", "DF"),
              0);
    EXPECT_EQ(Registro0990(), 0);
    EXPECT_EQ(Registro5001(), 0);
    for (int item = 0; item < example.items; ++item) {
        EXPECT_EQ(
            Registro5020("Motor", "84073490", "M-1", "07123456789012", "UN", "9123,45", "4567,89", "50,07"),
            0);
    }
    EXPECT_EQ(Registro5990(), 0);
    EXPECT_EQ(Registro9001(), 0);
    EXPECT_EQ(Registro9900(), 0);
    EXPECT_EQ(Registro9990(), 0);
    EXPECT_EQ(Registro9999(), 0);
    // Ends the session, which has to come before log.txt is read below.
    Finaliza_FCI();

    EXPECT_EQ(ReadFile(Output("FCI.txt")), JoinLines(example.fci));
    EXPECT_FALSE(fs::exists(Output("erro.txt")));
    EXPECT_TRUE(messages_.empty());

    // The statistics count what the file holds: every line once, except the
    // one 9900 line that the closing totals add back.
    const char separator = ExpectedDecimalSeparator();
    // Without a known separator the percentages cannot be predicted, so only the log comparison is
    // left out.
    if (separator == '\0') return;
    const std::string zero = std::string("0") + separator + "00%";
    // Type 5020 gets a 9900 line of its own only when an item was accepted.
    const int lines_9900 = example.items > 0 ? 11 : 10;
    std::vector<std::string> log = {"Estast\xEDsticas dos Registros:", "",
                                    "REGISTROS\tOK\tOBS\tERROS\t%ERRO\tTOTAL", std::string(53, '-')};
    for (const char* code :
         {"0000", "0001", "0010", "0990", "5001", "5020", "5990", "9001", "9900", "9990", "9999"}) {
        const std::string type = code;
        int ok = 1;
        if (type == "5020") ok = example.items;
        if (type == "9900") ok = lines_9900 - 1;
        // A type with nothing counted has no row in the log, as 5020 in the example without items.
        if (ok == 0) continue;
        log.push_back("Registro " + type + "\t" + std::to_string(ok) + "\t0\t0\t" + zero + "\t" +
                      std::to_string(ok));
    }
    // One less than the lines in the file, because of the uncounted 9900 line: 18 for the 19 lines
    // without items.
    const std::string total = std::to_string(example.fci.size() - 1);
    log.push_back(std::string(53, '-'));
    log.push_back("Total\t\t" + total + "\t0\t0\t" + zero + "\t" + total);
    EXPECT_EQ(ReadLines(Output("log.txt")), log);
}

INSTANTIATE_TEST_SUITE_P(Items, CompleteFile, ::testing::ValuesIn(Examples()),
                         [](const ::testing::TestParamInfo<Example>& info) {
                             return std::to_string(info.param.items) + "_items";
                         });

}  // namespace
}  // namespace corvella_test
