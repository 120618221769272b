// The FCI's monthly cycle, end to end: `generate` writes the example's
// FCI.txt and fci-itens.csv; a returned file made from it (control numbers
// added wherever the authority puts them) becomes fci-itens.csv with the
// numbers and goes into the history; next month's `generate --history`
// leaves out the items whose band has a number. Damaged returned files are
// refused with their line and nothing written.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "cli_runner.h"
#include "input/archive/zip_archive.h"
#include "input/workbook/workbook_reader.h"
#include "output/table_workbook.h"

namespace corvella::cli::testing {
namespace {

namespace fs = std::filesystem;

// A made-up control number for item i (every digit hexadecimal).
std::string NumberFor(int i) {
    // The text is 36 characters in groups of 8-4-4-4-12 plus the closing null, which fits the 40
    // bytes. Item 1 gives B01F7001-10BF-4B1F-848C-65FF57F60001, so both ends of the number differ
    // from item to item, and a number given to the wrong item shows at once.
    char text[40];
    std::snprintf(text, sizeof text, "%08X-10BF-4B1F-848C-65FF57F6%04X", 0xB01F7000 + i, i);
    return text;
}

// Runs generate with the example's company and reference tables. It hands back the run without
// looking at its status, so tests of refusals can use it as well. The progress is turned off to
// leave only messages on stderr.
ProgramRun Generate(const fs::path& items, const fs::path& out, std::vector<std::string> extra = {}) {
    std::vector<std::string> args = {"generate",   items.string(),
                                     "--company",  (ExamplesDir() / "company.ini").string(),
                                     "--input",    (ExamplesDir() / "reference").string(),
                                     "--output",   out.string(),
                                     "--progress", "never"};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunCorvella(args);
}

// Splits at LF and drops one CR before it, so CRLF and LF files give the same lines. Blank lines
// inside the text are kept as empty strings, but a line end at the very end adds none:
// "a\r\n\r\nb\r\n" gives "a", "" and "b".
std::vector<std::string> Lines(const std::string& bytes) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < bytes.size();) {
        std::size_t end = bytes.find('\n', at);
        // A last line without a line end runs to the end of the bytes; at then passes the size and
        // the loop stops.
        if (end == std::string::npos) end = bytes.size();
        std::string line = bytes.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        at = end + 1;
    }
    return lines;
}

// The handed-in file with a number added to each item record by make.
std::string Returned(const std::string& fci, const std::function<std::string(const std::string&, int)>& make,
                     const std::string& line_end = "\r\n") {
    std::string returned;
    // Raised before make sees it, so items count from 1 and the first record gets NumberFor(1).
    int item = 0;
    for (const std::string& line : Lines(fci)) {
        if (line.empty()) continue;
        // The count moves on for 5020 records alone, because the other branch does not evaluate
        // it. The line end is added to both kinds of line, so a make that returns an empty string
        // leaves a blank line where the item was.
        returned += (line.starts_with("|5020|") ? make(line, ++item) : line) + line_end;
    }
    return returned;
}

// Starts each test from a fresh run of generate on the example, whose output stays in scratch/out.
// Return then plays the authority's answer: it stores the given bytes as retorno.txt and runs the
// return command into scratch/ret. Both names are fixed, so a second Return in one test replaces
// the first returned file and writes to the same folder.
class Cycle : public ::testing::Test {
  protected:
    void SetUp() override {
        const ProgramRun run = Generate(ExamplesDir() / "items.csv", scratch_ / "out");
        // A fatal failure here keeps GoogleTest from running the test's body, which would
        // otherwise work on an FCI.txt that was not written.
        ASSERT_EQ(run.status, 0) << run.err;
        fci_ = ReadBytes(scratch_ / "out" / "FCI.txt");
    }
    ProgramRun Return(const std::string& returned, std::vector<std::string> extra = {}) {
        WriteBytes(scratch_ / "retorno.txt", returned);
        std::vector<std::string> args = {"return", (scratch_ / "retorno.txt").string(), "--output",
                                         (scratch_ / "ret").string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return RunCorvella(args);
    }
    // The column of fci-itens.csv for each item, in order (a field in
    // quotes may hold ";").
    std::vector<std::string> Column(const fs::path& csv, std::size_t column) {
        std::vector<std::string> values;
        const auto lines = Lines(ReadBytes(csv));
        // Row 0 is the header, so values[0] belongs to the first item.
        for (std::size_t i = 1; i < lines.size(); ++i) {
            if (lines[i].empty()) continue;
            // One empty field is there from the start, so the first character has a place to go,
            // and each separator opens the next one.
            std::vector<std::string> fields(1);
            bool quoted = false;
            for (const char c : lines[i]) {
                if (c == '"') {
                    // A quote only switches the state and is not copied. A doubled quote inside a
                    // field switches twice and so vanishes from the value, which is good enough
                    // for comparing codes, bands and numbers.
                    quoted = !quoted;
                } else if (c == ';' && !quoted) {
                    fields.emplace_back();
                } else {
                    fields.back() += c;
                }
            }
            // A row that is too short gives a visible marker instead of reading past its fields,
            // so the comparison fails with something to look at.
            values.push_back(column < fields.size() ? fields[column] : "<none>");
        }
        return values;
    }

    ScratchDir scratch_;
    // The bytes of FCI.txt as handed in, without control numbers; the returned files are built
    // from them.
    std::string fci_;
};

// Puts the numbers in three shapes and expects the same fci-itens.csv from each: behind the last
// field, in the middle of the record with LF line ends, and in lower case. The position, the line
// end and the letter case may therefore not matter to the reader.
TEST_F(Cycle, ReturnedFileGivesEachItemItsNumberWhereverItStands) {
    struct Case {
        const char* name;
        std::function<std::string(const std::string&, int)> make;
        const char* line_end;
        const char* note;  // nullptr: none
    };
    const std::vector<Case> cases = {
        {"tenth field", [](const std::string& line, int i) { return line + NumberFor(i) + "|"; }, "\r\n",
         nullptr},
        {"between the item code and the GTIN, LF",
         [](const std::string& line, int i) {
             // Each round steps just past the next bar. In "|5020|Motor|84073490|A-1|" the bars
             // stand at 0, 5, 11, 20 and 24, so after_code ends at 25, and the number goes in
             // front of the GTIN.
             std::size_t after_code = 0;  // "|5020|description|ncm|code|": the fifth bar
             for (int bars = 0; bars < 5; ++bars) after_code = line.find('|', after_code) + 1;
             return line.substr(0, after_code) + NumberFor(i) + "|" + line.substr(after_code);
         },
         "\n", nullptr},
        {"lower case",
         [](const std::string& line, int i) {
             std::string number = NumberFor(i);
             // tolower takes an int that must fit an unsigned char, hence the cast before the
             // call.
             for (char& c : number) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
             return line + number + "|";
         },
         "\r\n", "the FCI number was in lower case; it is written in upper case"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramRun run = Return(Returned(fci_, c.make, c.line_end),
                                      {"--submitted", (scratch_ / "out" / "FCI.txt").string()});
        ASSERT_EQ(run.status, 0) << run.err;
        // Checked in both directions: the remark about lower case has to appear where the case
        // expects a note and has to be absent from the other runs.
        EXPECT_EQ(run.err.find("lower case") != std::string::npos, c.note != nullptr) << run.err;
        const fs::path csv = scratch_ / "ret" / "fci-itens.csv";
        // The file starts with the UTF-8 byte order mark. The literal is split behind it because
        // the "c" of codigo is a hexadecimal digit and would be taken into the \xBF escape.
        EXPECT_TRUE(
            ReadBytes(csv).starts_with("\xEF\xBB\xBF"
                                       "codigo;ncm;gtin;descricao;"));
        // Columns count from 0: 0 is the item code, 8 the band, 9 the digit that goes with the
        // band, 10 the control number and 11 what became of the item this month.
        const auto numbers = Column(csv, 10);
        ASSERT_EQ(numbers.size(), 20u);
        // The list counts from 0 and the made-up numbers from 1, hence the i + 1.
        for (int i = 0; i < 20; ++i) EXPECT_EQ(numbers[static_cast<std::size_t>(i)], NumberFor(i + 1));
        EXPECT_EQ(Column(csv, 0)[0], "MVP-0001");
        EXPECT_EQ(Column(csv, 8)[0], "0-40");  // 38,01
        EXPECT_EQ(Column(csv, 9)[0], "5");
        EXPECT_EQ(Column(csv, 9)[19], "8");  // the example's last item is above 70 %
    }
}

// fci-itens.xlsx beside fci-itens.csv, for people: every code a text cell
// (a spreadsheet would make a GTIN 7,89E+12 and lose its digits when saved
// again), the amounts numbers; the return writes it too, with the numbers.
TEST_F(Cycle, ItemsWorkbookKeepsCodesAsTextAndAmountsAsNumbers) {
    // Gives the sheet's XML, or the failure's message in its place. A workbook that cannot be
    // opened or read therefore fails the searches for expected cells below instead of ending the
    // test program.
    const auto sheet = [](const fs::path& workbook) {
        std::string xml;
        auto opened = ZipArchive::Open(workbook, WorkbookZipRules());
        if (std::holds_alternative<Failure>(opened)) return std::get<Failure>(opened).message;
        auto read = std::get<std::unique_ptr<ZipArchive>>(opened)->Read(
            "xl/worksheets/sheet1.xml", [&xml](std::string_view piece) -> OrFailure<bool> {
                // The sheet may arrive in several pieces, so they are joined first; a cell cut
                // between two pieces would not be found otherwise.
                xml += piece;
                return true;
            });
        return std::holds_alternative<Failure>(read) ? std::get<Failure>(read).message : xml;
    };
    const std::string generated = sheet(scratch_ / "out" / "fci-itens.xlsx");
    // In the sheet's XML a cell's text stands in a t element and a number in a v element, so the
    // tag round the value tells how the spreadsheet will treat it.
    for (const char* text : {"<t>MVP-0001</t>", "<t>84073490</t>", "<t>7891234010018</t>", "<t>0-40</t>"})
        EXPECT_NE(generated.find(text), std::string::npos) << text;
    EXPECT_EQ(generated.find("<v>7891234010018</v>"), std::string::npos) << "a GTIN made a number";
    // The amounts lose their Brazilian form: 18.450,00 becomes 18450, 7.012,35 becomes 7012.35 and
    // 38,01 becomes 38.01, since the sheet's XML writes numbers with a decimal point.
    for (const char* number : {"<v>18450</v>", "<v>7012.35</v>", "<v>38.01</v>"})
        EXPECT_NE(generated.find(number), std::string::npos) << number;

    const ProgramRun run =
        Return(Returned(fci_, [](const std::string& line, int i) { return line + NumberFor(i) + "|"; }),
               {"--submitted", (scratch_ / "out" / "FCI.txt").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(sheet(scratch_ / "ret" / "fci-itens.xlsx").find("<t>" + NumberFor(1) + "</t>"),
              std::string::npos);
    EXPECT_NE(run.out.find("fci-itens.xlsx"), std::string::npos) << run.out;

    // A program that reads the CSV alone can do without it.
    const ProgramRun plain =
        Generate(ExamplesDir() / "items.csv", scratch_ / "plain", {"--no-items-workbook"});
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_TRUE(fs::exists(scratch_ / "plain" / "fci-itens.csv"));
    EXPECT_FALSE(fs::exists(scratch_ / "plain" / "fci-itens.xlsx"));
    EXPECT_EQ(plain.out.find("fci-itens.xlsx"), std::string::npos) << plain.out;
}

// All cases share one scratch folder, which works because a refused return leaves neither the
// output folder nor the history behind. If one case did write something, the checks of the cases
// after it would fail too.
TEST_F(Cycle, DamagedReturnedFilesAreRefusedWithTheirLine) {
    struct Case {
        const char* name;
        std::function<std::string(const std::string&, int)> make;
        const char* says;
    };
    const std::vector<Case> cases = {
        {"no number", [](const std::string& line, int) { return line; },
         "line 6: the 5020 record has no FCI number"},
        {"two numbers",
         [](const std::string& line, int i) { return line + NumberFor(i) + "|" + NumberFor(99) + "|"; },
         "line 6: the 5020 record has a second FCI number"},
        {"not hexadecimal",
         [](const std::string& line, int i) {
             std::string number = NumberFor(i);
             number[0] = 'G';
             return line + number + "|";
         },
         "is not hexadecimal"},
        {"cut short",
         [](const std::string& line, int i) {
             // The first 20 characters still begin with "|5020|", so the line is recognised as an
             // item record and refused as cut short, not as an unknown line.
             return i == 3 ? line.substr(0, 20) : line + NumberFor(i) + "|";
         },
         "line 8: the 5020 record is cut short"},
        {"not a record",
         [](const std::string& line, int i) { return i == 2 ? "TOTAL;20" : line + NumberFor(i) + "|"; },
         "line 7: the line is not a record"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramRun run =
            Return(Returned(fci_, c.make), {"--history", (scratch_ / "hist.csv").string()});
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(scratch_ / "ret"));
        EXPECT_FALSE(fs::exists(scratch_ / "hist.csv"));
    }
}

TEST_F(Cycle, ReturnedFileThatDoesNotAnswerTheSubmittedOneWritesNothing) {
    std::string returned = Returned(fci_, [](const std::string& line, int i) {
        // The empty string leaves a blank line in the returned file, so MVP-0002 is gone while the
        // items after it keep their own numbers.
        if (i == 2) return std::string();  // an item missing
        return line + NumberFor(i) + "|";
    });
    // Both texts are 14 characters long, so just the start of the first item's description changes
    // and its record stays well formed. The run then has two differences to report, this one and
    // the missing item.
    returned.replace(returned.find("|5020|Motor de"), 14, "|5020|Motoror ");
    const ProgramRun run = Return(returned, {"--submitted", (scratch_ / "out" / "FCI.txt").string()});
    // Status 1, not the 2 of a damaged file: the returned file can be read, but its items are not
    // those that were submitted.
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("item MVP-0002 (FCI.txt, line 7) is not in retorno.txt"), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("item MVP-0001, descricao: \"Motor de"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("does not answer FCI.txt: nothing was written"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(scratch_ / "ret"));
}

// Next month, with the history the return kept: an item whose band did not
// change keeps its number; one that moved gets a new FCI; one back in a
// band it had before takes its earlier number again; a new item goes in.
TEST_F(Cycle, HistoryLeavesOutTheItemsWhoseBandHasANumber) {
    // The file does not exist yet; the first return creates it with the bands and numbers of the
    // twenty items.
    const fs::path history = scratch_ / "historico-fci.csv";
    ASSERT_EQ(Return(Returned(fci_, [](const std::string& line, int i) { return line + NumberFor(i) + "|"; }),
                     {"--history", history.string()})
                  .status,
              0);
    // Month 2: MVP-0001 (38,01, band 0-40) moves to 45,00 (40-70).
    std::string items = ReadBytes(ExamplesDir() / "items.csv");
    // Changes the imported value together with the coefficient so that they still agree: 8.302,50
    // of 18.450,00 is 45 %. The text replaced is 24 characters long. The change is made on a copy,
    // because month 3 needs the items as they were.
    const auto with_coefficient = [&](const std::string& coefficient) {
        std::string changed = items;
        const std::size_t at = changed.find("18.450,00;7.012,35;38,01");
        changed.replace(at, 24, "18.450,00;8.302,50;" + coefficient);
        return changed;
    };
    WriteBytes(scratch_ / "month2.csv", with_coefficient("45,00"));
    ProgramRun run = Generate(scratch_ / "month2.csv", scratch_ / "m2", {"--history", history.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    auto written = Lines(ReadBytes(scratch_ / "m2" / "FCI.txt"));
    // Of the twenty items just MVP-0001 has left its band, so it is the single record of the new
    // FCI.
    EXPECT_EQ(std::count_if(written.begin(), written.end(),
                            [](const std::string& l) { return l.starts_with("|5020|"); }),
              1);
    EXPECT_NE(ReadBytes(scratch_ / "m2" / "FCI.txt").find("|MVP-0001|"), std::string::npos);
    // The items file still lists the items left out of FCI.txt, so the rows keep their positions:
    // row 0 is MVP-0001, sent again, and row 1 is MVP-0002, kept with the number of the first
    // month.
    EXPECT_EQ(Column(scratch_ / "m2" / "fci-itens.csv", 11)[0], "enviado");
    EXPECT_EQ(Column(scratch_ / "m2" / "fci-itens.csv", 10)[1], NumberFor(2));  // MVP-0002 kept
    EXPECT_EQ(Column(scratch_ / "m2" / "fci-itens.csv", 11)[1], "mantido");

    // Its return, into the history.
    const std::string m2 = ReadBytes(scratch_ / "m2" / "FCI.txt");
    // The file has one item, so one number is enough. 101 lies outside the 1 to 20 of the first
    // month, which keeps the new number apart from the old ones.
    ASSERT_EQ(Return(Returned(m2, [](const std::string& line, int) { return line + NumberFor(101) + "|"; }),
                     {"--history", history.string()})
                  .status,
              0);

    // Month 3: MVP-0001 back to 38,01 (0-40): its first number again, and
    // nothing else is due: nothing written.
    WriteBytes(scratch_ / "month3.csv", items);
    run = Generate(scratch_ / "month3.csv", scratch_ / "m3", {"--history", history.string()});
    EXPECT_EQ(run.status, 0) << run.err;
    // The history now holds two numbers for MVP-0001, NumberFor(1) for band 0-40 and
    // NumberFor(101) for 40-70. The band decides which one counts, not the latest entry.
    EXPECT_NE(run.out.find("MVP-0001 (band 0-40): " + NumberFor(1)), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("No item needs a new FCI: all 20 have an FCI number"), std::string::npos)
        << run.out;
    // A month with nothing to send is a success with status 0, yet not even the output folder is
    // made.
    EXPECT_FALSE(fs::exists(scratch_ / "m3"));

    // Month 4: a new item goes in; the others stay out.
    WriteBytes(scratch_ / "month4.csv",
               items + "V\xC3\xA1lvula nova;84818099;NOVO-1;;UN;98,00;44,10;45,00\n");
    // NOVO-1 has no entry in the history under any band, so it is the one item due. The other rows
    // are those of month 3, which have their numbers.
    run = Generate(scratch_ / "month4.csv", scratch_ / "m4", {"--history", history.string()});
    ASSERT_EQ(run.status, 0) << run.err;
    written = Lines(ReadBytes(scratch_ / "m4" / "FCI.txt"));
    std::vector<std::string> item_lines;
    for (const std::string& line : written)
        if (line.starts_with("|5020|")) item_lines.push_back(line);
    ASSERT_EQ(item_lines.size(), 1u);
    EXPECT_NE(item_lines[0].find("|NOVO-1|"), std::string::npos);
}

// A history that cannot be read as one is refused naming its line, by
// generate and by return alike, before anything is written.
TEST_F(Cycle, DamagedHistoryIsRefusedWithItsLineAndNothingWritten) {
    const std::string header =
        "\xEF\xBB\xBF"
        "codigo;faixa;numero_fci;coeficiente\r\n";
    struct Case {
        const char* name;
        std::string history;
        std::string says;
    };
    const std::vector<Case> cases = {
        {"no band", header + "MVP-0001;0-50;" + NumberFor(1) + ";38,01\r\n", "line 2: \"0-50\" is no band"},
        {"no FCI number", header + "MVP-0001;0-40;1234;38,01\r\n", "line 2: \"1234\" is no FCI number"},
        {"no item code", header + ";0-40;" + NumberFor(1) + ";38,01\r\n", "line 2: the item code is empty"},
        {"no number column",
         "\xEF\xBB\xBF"
         "codigo;faixa\r\nMVP-0001;0-40\r\n",
         "line 1: the history has no column numero_fci"},
    };
    // A good returned file, so that a refusal by the return command can come from the history
    // alone.
    const std::string returned =
        Returned(fci_, [](const std::string& line, int i) { return line + NumberFor(i) + "|"; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path history = scratch_ / "historico-fci.csv";
        WriteBytes(history, c.history);
        ProgramRun run =
            Generate(ExamplesDir() / "items.csv", scratch_ / "next", {"--history", history.string()});
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find("historico-fci.csv: " + c.says), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(scratch_ / "next"));
        run = Return(returned, {"--history", history.string()});
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find("historico-fci.csv: " + c.says), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(scratch_ / "ret"));
        // Neither command may repair or shorten a history it refuses: the file must hold the same
        // bytes after both runs.
        EXPECT_EQ(ReadBytes(history), c.history);
    }
}

// Two items whose codes the FCI file holds alike (blanks round a code are
// cleaned off) are told apart by nothing in the returned file.
TEST_F(Cycle, RepeatedItemCodeIsAWarningAndWithAHistoryAnError) {
    const std::string items =
        std::string("descricao;ncm;codigo;gtin;unidade;valor_saida;valor_importado;coeficiente\n") +
        "Motor;84073490;A-1;;UN;100,00;50,00;50,00\n" + "Bomba;84073490;B-2;;UN;100,00;50,00;50,00\n" +
        "Motor 2;84073490; A-1 ;;UN;100,00;30,00;30,00\n";
    WriteBytes(scratch_ / "dup.csv", items);
    ProgramRun run = Generate(scratch_ / "dup.csv", scratch_ / "d1");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("line 4: the item code A-1 is on line 2 too"), std::string::npos) << run.err;
    // The history named here does not exist, and that is enough to turn the warning into an error:
    // numbers are looked up by item code, and one code for two items would not say whose number it
    // is.
    run = Generate(scratch_ / "dup.csv", scratch_ / "d2", {"--history", (scratch_ / "none.csv").string()});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("line 4: the item code A-1 is on line 2 too"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(scratch_ / "d2"));
}

}  // namespace
}  // namespace corvella::cli::testing
