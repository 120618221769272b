// corvella generate, end to end: the program is run on files written here
// and its output files and messages are looked at.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cli_runner.h"

namespace corvella::cli::testing {
namespace {

namespace fs = std::filesystem;

const std::string kHeader = "descricao;ncm;codigo;gtin;unidade;valor_saida;valor_importado;coeficiente\n";

// Runs generate on csv with the example company and reference tables; the
// output goes to scratch/out.
ProgramRun Generate(const ScratchDir& scratch, const std::string& csv, std::vector<std::string> extra = {}) {
    // Each call replaces items.csv and writes to the same out folder. A test that looks for files
    // that must not exist needs a scratch folder of its own, or has to clear out first.
    WriteBytes(scratch / "items.csv", csv);
    std::vector<std::string> args = {"generate",  (scratch / "items.csv").string(),
                                     "--company", (ExamplesDir() / "company.ini").string(),
                                     "--input",   (ExamplesDir() / "reference").string(),
                                     "--output",  (scratch / "out").string()};
    // Appended last, so a test can add options such as --encoding cp1252 without repeating the
    // common ones.
    args.insert(args.end(), extra.begin(), extra.end());
    return RunCorvella(args);
}

// The 5020 lines of the FCI file written to scratch/out.
std::vector<std::string> ItemLines(const ScratchDir& scratch) {
    std::vector<std::string> lines;
    const std::string fci = ReadBytes(scratch / "out" / "FCI.txt");
    // Looks for CRLF alone, the line end of the FCI file, so an FCI.txt written with bare LF would
    // come back as one long line and fail the counts.
    for (std::size_t at = 0; at < fci.size();) {
        const std::size_t end = fci.find("\r\n", at);
        // Without a further CRLF the length computed here is far too large, and substr cuts it to
        // what is left; the line below then ends the loop.
        const std::string line = fci.substr(at, end - at);
        if (line.starts_with("|5020|")) lines.push_back(line);
        at = end == std::string::npos ? fci.size() : end + 2;
    }
    return lines;
}

// Compares the whole file byte for byte with the checked copy in the fixtures, so a change in the
// order, rounding or line ends of the output shows up here. A run without findings also has to
// leave stderr empty and write no erro.txt.
TEST(Generate, ExampleProducesTheCheckedFciFile) {
    ScratchDir scratch;
    const ProgramRun run =
        RunCorvella({"generate", (ExamplesDir() / "items.csv").string(), "--company",
                     (ExamplesDir() / "company.ini").string(), "--input",
                     (ExamplesDir() / "reference").string(), "--output", (scratch / "out").string()});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadBytes(scratch / "out" / "FCI.txt"), ReadBytes(FixturesDir() / "example-FCI.txt"));
    EXPECT_TRUE(fs::exists(scratch / "out" / "log.txt"));
    EXPECT_FALSE(fs::exists(scratch / "out" / "erro.txt"));
    // The summary's counts are the file's: the register of types writes
    // eleven lines, the file has forty.
    for (const char* row :
         {"5020         20         0", "9900         11         0", "total        40         0"}) {
        // Of the forty lines twenty are items and eleven are 9900 records, which leaves nine for
        // the other records.
        EXPECT_NE(run.out.find(row), std::string::npos) << row << "\n" << run.out;
    }
    EXPECT_NE(run.out.find((scratch / "out" / "FCI.txt").string()), std::string::npos) << run.out;
    EXPECT_EQ(run.err, "");
}

// Without --input the tables installed beside the program are used and the
// summary names them (the build tree has them as an installation would);
// a program with none installed asks for --input; --input still wins.
TEST(Generate, WithoutInputTheInstalledTablesAreUsed) {
    ScratchDir scratch;
    // The output folder comes last on purpose: the copy of these arguments further down replaces
    // it through back().
    const std::vector<std::string> args = {"generate",  (ExamplesDir() / "items.csv").string(),
                                           "--company", (ExamplesDir() / "company.ini").string(),
                                           "--output",  (scratch / "out").string()};
    ProgramRun run = RunCorvella(args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadBytes(scratch / "out" / "FCI.txt"), ReadBytes(FixturesDir() / "example-FCI.txt"));
    // The tables are sought relative to the program: two levels up from the executable, then
    // share/corvella/reference. For bin/corvella that is the share folder beside bin.
    const fs::path installed =
        fs::path(CORVELLA_CLI_PATH).parent_path().parent_path() / "share" / "corvella" / "reference";
    EXPECT_NE(run.out.find("reference tables: " + installed.string() + " (installed)"), std::string::npos)
        << run.out;

    // The same program where nothing is installed beside it.
    fs::create_directories(scratch / "bare" / "bin");
    // The copy in bare/bin makes the program look in bare/share/corvella/reference, which was
    // never created.
    fs::copy_file(CORVELLA_CLI_PATH, scratch / "bare" / "bin" / "corvella");
    const std::string bare = (scratch / "bare" / "bin" / "corvella").string();
    std::vector<std::string> bare_args = args;
    bare_args.back() = (scratch / "out2").string();
    // The shell takes "sh" as its own name, shift drops the first argument after it, and exec puts
    // the copied program in the shell's place with the remaining ones. Because of exec the status
    // seen here is that of the copy itself.
    run = RunCorvellaUnder({"/bin/sh", "-c", "shift; exec \"" + bare + "\" \"$@\"", "sh"}, bare_args);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("no reference folder given, and no reference tables are installed in " +
                           (scratch / "bare" / "share" / "corvella" / "reference").string()),
              std::string::npos)
        << run.err;
    EXPECT_FALSE(fs::exists(scratch / "out2"));
    // The same copy with the same arguments succeeds once the folder is named, which shows that
    // nothing but the tables was missing. The summary then must not call them installed.
    bare_args.insert(bare_args.end(), {"--input", (ExamplesDir() / "reference").string()});
    run = RunCorvellaUnder({"/bin/sh", "-c", "shift; exec \"" + bare + "\" \"$@\"", "sh"}, bare_args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.find("(installed)"), std::string::npos);
}

TEST(Generate, RejectedItemIsNamedByItsLineWithTheLibraryReasonInUtf8) {
    ScratchDir scratch;
    const ProgramRun run = Generate(scratch, kHeader +
                                                 "Motor;84073490;A-1;;UN;100,00;50,00;50,00\n"
                                                 "Peça sem NCM;99999999;B-2;;UN;10,00;0;0\n");
    // Status 1 says that the run finished but left items out, unlike 2, which the tests of refused
    // input expect. The good item is still written, and erro.txt exists because there is a
    // rejection to record.
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.out.find("items.csv line 3, item B-2"), std::string::npos) << run.out;
    // The literal is split behind \xB3 because the "d" that follows is a hexadecimal digit and
    // would be read as part of the escape.
    EXPECT_NE(run.out.find("-2   C\xC3\xB3"
                           "digo do NCM Inv\xC3\xA1lido : 99999999|"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(ItemLines(scratch).size(), 1u);
    EXPECT_TRUE(fs::exists(scratch / "out" / "erro.txt"));
}

// One refused CSV file. The csv member holds the complete file including its header, and where is
// a piece of the expected message that contains the position.
struct BadCsvCase {
    // Also the last part of the test's name, for which GoogleTest accepts letters, digits and
    // underscores, without repeats.
    const char* name;
    std::string csv;
    std::string where;  // expected in the message
};

// GoogleTest finds this function by the type of the parameter and prints the name with a failing
// case, instead of the bytes of the struct.
void PrintTo(const BadCsvCase& c, std::ostream* out) { *out << c.name; }

class BadCsv : public ::testing::TestWithParam<BadCsvCase> {};

// Checks three things for each case: the position in the message, the statement that nothing was
// written, and that the output folder was not even created. The last one requires the whole CSV to
// be checked before any output is opened.
TEST_P(BadCsv, StopsWithLineAndColumnBeforeWritingAnything) {
    ScratchDir scratch;
    const ProgramRun run = Generate(scratch, GetParam().csv);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find(GetParam().where), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("nothing was written"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(scratch / "out")) << "output folder created for a bad input";
}

// A row that is too short is reported at the first column it lacks (4 columns, so column 5), one
// that is too long at the first it has too many (9). An open quote is reported where it starts,
// not at the end of the file where it is noticed. "5O,00" has a letter O in place of the zero.
// "1.234" is refused because 617 and 50, the other values of the file, do not show which mark is
// the decimal one.
INSTANTIATE_TEST_SUITE_P(
    Rows, BadCsv,
    ::testing::Values(
        BadCsvCase{"MissingColumn",
                   kHeader + "Motor;84073490;A-1;;UN;100,00;50,00;50,00\nMotor;84073490;A-2;UN\n",
                   "line 3, column 5: the row has 4 columns, the header 8"},
        BadCsvCase{"ExtraColumn", kHeader + "Motor;84073490;A-1;;UN;100,00;50,00;50,00;x\n",
                   "line 2, column 9: the row has 9 columns"},
        BadCsvCase{"UnterminatedQuote",
                   kHeader + "Motor;84073490;A-1;;UN;100,00;50,00;50,00\n\"Motor;84073490\n",
                   "line 3, column 1: the quote opened here is never closed"},
        BadCsvCase{"TextAfterQuote", kHeader + "\"Motor\" grande;84073490;A-1;;UN;100,00;50,00;50,00\n",
                   "line 2, column 1: text follows the closing quote"},
        BadCsvCase{"NotANumber", kHeader + "Motor;84073490;A-1;;UN;100,00;5O,00;50,00\n",
                   "line 2, column 7 (valor_importado): \"5O,00\": not a number"},
        BadCsvCase{"BrokenGrouping", kHeader + "Motor;84073490;A-1;;UN;1.23.456,00;50,00;0,00\n",
                   "line 2, column 6 (valor_saida)"},
        BadCsvCase{"NegativeValue", kHeader + "Motor;84073490;A-1;;UN;-100,00;50,00;50,00\n",
                   "line 2, column 6 (valor_saida): \"-100,00\": a negative value"},
        BadCsvCase{"AmbiguousThousands", kHeader + "Motor;84073490;A-1;;UN;1.234;617;50\n",
                   "line 2, column 6 (valor_saida): \"1.234\" may have a thousands separator"},
        BadCsvCase{"NumberTooLongForField", kHeader + "Motor;84073490;A-1;;UN;1234567890123,45;50,00;0,00\n",
                   "items.csv line 2, item A-1: output_value \"1234567890123,45\" is longer than its field"}),
    [](const auto& info) { return std::string(info.param.name); });

// A control character in the company's name cannot go in the file: the
// library leaves it out, and the run says so rather than changing the name
// unseen.
TEST(Generate, ControlCharactersInTheCompanyNameAreNamed) {
    ScratchDir scratch;
    std::string company = ReadBytes(ExamplesDir() / "company.ini");
    // The tab goes in the middle of the name, where trimming blanks at the ends would not remove
    // it.
    const std::size_t name = company.find("Vale do");
    ASSERT_NE(name, std::string::npos);
    company.insert(name, "\t");
    WriteBytes(scratch / "company.ini", company);
    std::vector<std::string> args = GenerateArgs(ExamplesDir() / "items.csv", scratch / "out");
    // The index relies on the order in which GenerateArgs lists its arguments; a change there has
    // to be followed here, or another argument gets replaced.
    args[3] = (scratch / "company.ini").string();  // the company file's place
    const ProgramRun run = RunCorvella(args);
    EXPECT_EQ(run.status, 0) << run.err;
    // The tab appears in the message as a backslash and a "t", so the reader can see which
    // character is meant. It is a note and the status stays 0, since the file can be written
    // without the character.
    EXPECT_NE(run.err.find("note: name \"Metal\xC3\xBArgica \\tVale do"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("holds control characters"), std::string::npos) << run.err;
}

TEST(Generate, MissingColumnsAreNamed) {
    ScratchDir scratch;
    const ProgramRun run =
        Generate(scratch, "descricao;ncm;codigo;unidade;valor_saida\nMotor;84073490;A-1;UN;100\n");
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("no column valor_importado"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("no column coeficiente"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("no column gtin"), std::string::npos) << "the GTIN column may be left out";
    EXPECT_FALSE(fs::exists(scratch / "out"));

    // Another table altogether: told once, with the columns to have.
    const ProgramRun other = Generate(scratch, "Instrucoes\nPreencha a aba Itens\n");
    EXPECT_EQ(other.status, 2);
    EXPECT_NE(other.err.find("the header has none of the items' columns, which are "
                             "descricao;ncm;codigo;gtin;unidade;valor_saida;valor_importado;coeficiente"),
              std::string::npos)
        << other.err;
    EXPECT_EQ(other.err.find("no column"), std::string::npos) << other.err;
}

TEST(Generate, MissingReferenceFolderOrTableStopsBeforeWriting) {
    // An empty name stands for the case where the whole folder is missing; "ncm.res" is the case
    // where the folder is there and that table alone is not.
    for (const std::string table : {"", "ncm.res"}) {
        ScratchDir scratch;
        fs::path reference = scratch / "reference";
        if (!table.empty()) {
            // Creates the target folder and copies the files directly in it. The example's tables
            // stay untouched, because the removal below works on the copy.
            fs::copy(ExamplesDir() / "reference", reference);
            fs::remove(reference / table);
        }
        WriteBytes(scratch / "items.csv", kHeader + "Motor;84073490;A-1;;UN;100,00;50,00;50,00\n");
        const ProgramRun run = RunCorvella({"generate", (scratch / "items.csv").string(), "--company",
                                            (ExamplesDir() / "company.ini").string(), "--input",
                                            reference.string(), "--output", (scratch / "out").string()});
        EXPECT_EQ(run.status, 2) << table;
        EXPECT_NE(run.err.find(table.empty() ? "does not exist" : "has no ncm.res"), std::string::npos)
            << run.err;
        EXPECT_FALSE(fs::exists(scratch / "out"));
    }
}

// Tables named in upper case, as Windows shows them and the demo's note
// names them, are found: the command line writes the example's file, with
// the municipality and NCM hints read from them too.
TEST(Generate, ReferenceTablesNamedInAnyCaseAreFound) {
    ScratchDir scratch;
    // The folder's own name has a letter outside ASCII, so the path is tested along with the names
    // of the tables.
    const fs::path reference = scratch / "Refer\xC3\xAAncias";
    fs::create_directory(reference);
    // Each table gets a different mix of upper and lower case, in the name, in the extension or in
    // both, so a search that tries just the all-lower and all-upper forms would miss some of them.
    const std::pair<const char*, const char*> tables[] = {{"cfop.res", "CFOP.res"},
                                                          {"municipio.res", "MUNICIPIO.RES"},
                                                          {"ncm.res", "Ncm.Res"},
                                                          {"pais.res", "PAIS.res"}};
    for (const auto& [name, renamed] : tables)
        fs::copy_file(ExamplesDir() / "reference" / name, reference / renamed);
    const ProgramRun run =
        RunCorvella({"generate", (ExamplesDir() / "items.csv").string(), "--company",
                     (ExamplesDir() / "company.ini").string(), "--input", reference.string(), "--output",
                     (scratch / "out").string(), "--municipality", "3549904"});
    EXPECT_EQ(run.status, 0) << run.err;
    // The municipality is given as a code here and as part of the company file in the fixture's
    // run. Equal files therefore mean that the code was turned into the same name.
    EXPECT_EQ(ReadBytes(scratch / "out" / "FCI.txt"), ReadBytes(FixturesDir() / "example-FCI.txt"));
    EXPECT_NE(run.err.find("written as its name, S\xC3\xA3o Jos\xC3\xA9 dos Campos"), std::string::npos)
        << "municipio.res read under its upper-case name: " << run.err;
}

TEST(Generate, HeadersInEnglishWithCommasQuotesAndBomAreRead) {
    // One row carries several foreign forms at once. The separator is a comma, so the comma in the
    // description survives only thanks to the quotes, and the doubled quotes become single ones.
    // The punctuation in the NCM and the GTIN is dropped: 8544.42.00 becomes 85444200. "1,234.56"
    // is read with the point as decimal mark and written as 1234,56.
    ScratchDir scratch;
    const ProgramRun run =
        Generate(scratch,
                 "\xEF\xBB\xBF"
                 "Description,NCM,Item Code,GTIN,Unit,Output Value,Imported Value,"
                 "Coefficient\r\n"
                 "\"Cabo 2 m (\"\"chicote\"\"), 3 vias\",8544.42.00,C-9,789-1234-01001-8,UN,"
                 "\"1,234.56\",617.28,50\r\n");
    EXPECT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(ItemLines(scratch).size(), 1u);
    EXPECT_EQ(ItemLines(scratch)[0],
              "|5020|Cabo 2 m (\"chicote\"), 3 vias|85444200|C-9|7891234010018|UN|1234,56|617,28|50|");
}

TEST(Generate, DecimalPointsNeverLetDigitsRunTogether) {
    // The rows write the same kind of amount in three ways: 1234.56, 1,234.56 and 1.234,56 must
    // all end as 1234,56. Removing the points blindly would turn the first into 123456. The number
    // of decimals is kept as given, so 0.5 becomes 0,5 and 50.00 becomes 50,00.
    ScratchDir scratch;
    const ProgramRun run = Generate(scratch, kHeader +
                                                 "A;84073490;A;;UN;1234.56;617.28;50.00\n"
                                                 "B;84073490;B;;UN;1,234.56;0.5;0.04\n"
                                                 "C;84073490;C;;UN;1.234,56;617,28;50,00\n");
    EXPECT_EQ(run.status, 0) << run.err;
    const std::vector<std::string> expected = {"|5020|A|84073490|A||UN|1234,56|617,28|50,00|",
                                               "|5020|B|84073490|B||UN|1234,56|0,5|0,04|",
                                               "|5020|C|84073490|C||UN|1234,56|617,28|50,00|"};
    EXPECT_EQ(ItemLines(scratch), expected);
}

TEST(Generate, AmbiguousValueFollowsTheDecimalMarkOfTheOtherValues) {
    // "2.000" alone could be two thousand or two.
    struct Case {
        // The row that settles the decimal mark for the whole file, because its amounts can be
        // read in one way only.
        const char* other_row;
        const char* expected;
    };
    // With 1.234,56 in the file the comma is the decimal mark, so the point in 2.000 separates
    // thousands and the value is 2000. With 1234.56 the point is the decimal mark and the value is
    // two, written 2,000 with its three decimals. The imported value is half the output value in
    // both readings, so the coefficient of 50 fits either way.
    for (const Case& c :
         {Case{"C;84073490;C;;UN;1.234,56;617,28;50,00\n", "|5020|D|84073490|D||UN|2000|1000|50|"},
          Case{"C;84073490;C;;UN;1234.56;617.28;50.00\n", "|5020|D|84073490|D||UN|2,000|1,000|50|"}}) {
        ScratchDir scratch;
        const ProgramRun run = Generate(scratch, kHeader + c.other_row + "D;84073490;D;;UN;2.000;1.000;50\n");
        EXPECT_EQ(run.status, 0) << run.err;
        const std::vector<std::string> lines = ItemLines(scratch);
        ASSERT_EQ(lines.size(), 2u) << run.err;
        EXPECT_EQ(lines[1], c.expected);
    }
}

// A row whose value waited for the file's decimal mark is checked like any
// other once the mark is known, and keeps its place in the file.
TEST(Generate, RowThatWaitedForTheDecimalMarkIsCheckedLikeTheOthers) {
    // Its 1.234,56 shows that the comma is the decimal mark, but it comes after the row with
    // 2.000, which therefore has to wait until this one has been read.
    const std::string later_row = "C;84073490;C;;UN;1.234,56;617,28;50,00\n";
    {
        ScratchDir scratch;  // a value the output encoding lacks: refused, nothing written
        const ProgramRun run =
            Generate(scratch, kHeader + "Resistor \xE2\x9C\x93;85331000;R-1;;UN;2.000;1.000;50\n" + later_row,
                     {"--encoding", "cp1252"});
        EXPECT_EQ(run.status, 2) << run.err;
        EXPECT_NE(run.err.find(
                      "items.csv line 2, item R-1: description: \"\xE2\x9C\x93\" has no Windows-1252 form"),
                  std::string::npos)
            << run.err;
        EXPECT_FALSE(fs::exists(scratch / "out" / "FCI.txt"));
    }
    ScratchDir scratch;  // a GTIN with a wrong check digit: warned of, and written in its place
    const ProgramRun run =
        Generate(scratch, kHeader + "D;84073490;D;7891234010019;UN;2.000;1.000;50\n" + later_row);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("items.csv: line 2:"), std::string::npos) << run.err;
    EXPECT_NE(ReadBytes(scratch / "out" / "warnings.txt").find("line 2"), std::string::npos);
    const std::vector<std::string> lines = ItemLines(scratch);
    ASSERT_EQ(lines.size(), 2u) << run.err;
    // The waiting row still comes first, with its values read as 2000 and 1000 by the mark found
    // on the line after it.
    EXPECT_EQ(lines[0], "|5020|D|84073490|D|7891234010019|UN|2000|1000|50|");
    // A search backwards from position 0 can match at the start alone, so this tests the beginning
    // of the line.
    EXPECT_EQ(lines[1].rfind("|5020|C|", 0), 0u) << lines[1];
}

// The findings of a row that waited keep their place: warnings in file
// order, the header's notes told once.
TEST(Generate, FindingsOfARowThatWaitedKeepTheirPlace) {
    ScratchDir scratch;
    const std::string header =
        "descricao;ncm;codigo;gtin;unidade;valor_saida;valor_importado;coeficiente;extra\n";
    const ProgramRun run = Generate(scratch, header + "D;84073490;D;7891234010019;UN;2.000;1.000;50;x\n" +
                                                 "C;84073490;C;7891234010029;UN;1.234,56;617,28;50,00;y\n");
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string warnings = ReadBytes(scratch / "out" / "warnings.txt");
    const std::size_t line2 = warnings.find("line 2:");
    const std::size_t line3 = warnings.find("line 3:");
    ASSERT_NE(line2, std::string::npos) << warnings;
    ASSERT_NE(line3, std::string::npos) << warnings;
    EXPECT_LT(line2, line3) << warnings;
    // The column "extra" belongs to no field and brings a note about the header. Taking up the
    // waiting row must not report the header again, so a second mention after the first is
    // searched for.
    const std::size_t note = run.err.find("\"extra\"");
    ASSERT_NE(note, std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("\"extra\"", note + 1), std::string::npos) << "told twice:\n" << run.err;
}

TEST(Generate, DecimalSeparatorOptionSettlesAmbiguousValues) {
    struct Case {
        const char* mark;
        const char* expected;
    };
    // The option names the decimal mark. With "point", 1.234 is a little over one and is written
    // 1,234; with "comma", the point separates thousands and the value is 1234. The same value
    // without the option is refused as ambiguous in the BadCsv cases.
    for (const Case& c : {Case{"point", "|5020|A|84073490|A||UN|1,234|617|50|"},
                          Case{"comma", "|5020|A|84073490|A||UN|1234|617|50|"}}) {
        ScratchDir scratch;
        const ProgramRun run =
            Generate(scratch, kHeader + "A;84073490;A;;UN;1.234;617;50\n", {"--decimal-separator", c.mark});
        ASSERT_EQ(ItemLines(scratch).size(), 1u) << c.mark << run.err;
        EXPECT_EQ(ItemLines(scratch)[0], c.expected) << c.mark;
    }
}

TEST(Generate, Windows1252InputIsDetectedAndRefusedWhenForcedToBeUtf8) {
    // The letters are single Windows-1252 bytes: 0xE1 for "á" and 0xE3 for "ã". In UTF-8 0xE1
    // opens a sequence of three bytes, and the "l" behind it cannot continue one, so the file is
    // not valid UTF-8 and its encoding can be told.
    const std::string cp1252_csv = kHeader + "V\xE1lvula de lat\xE3o;84818099;V-1;;UN;98,00;44,10;45,00\n";
    // Run once without the option, where the encoding has to be detected, and once with it named;
    // both must give the same UTF-8 record.
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{}, std::vector<std::string>{"--input-encoding", "cp1252"}}) {
        ScratchDir scratch;
        const ProgramRun run = Generate(scratch, cp1252_csv, options);
        EXPECT_EQ(run.status, 0) << run.err;
        ASSERT_EQ(ItemLines(scratch).size(), 1u);
        EXPECT_EQ(ItemLines(scratch)[0],
                  "|5020|V\xC3\xA1lvula de lat\xC3\xA3o|84818099|V-1||UN|98,00|44,10|45,00|");
    }
    ScratchDir scratch;
    // An encoding named by the user is not overruled by detection: the byte that does not fit is
    // an error. The position counts from 1, and after the "V" the bad byte is character 2.
    const ProgramRun run = Generate(scratch, cp1252_csv, {"--input-encoding", "utf8"});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("line 2, character 2: byte 0xE1 is not UTF-8"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(scratch / "out"));
}

TEST(Generate, Windows1252OutputOnRequest) {
    ScratchDir scratch;
    const ProgramRun run = Generate(scratch, kHeader + "V\xC3\xA1lvula;84818099;V-1;;UN;98,00;44,10;45,00\n",
                                    {"--encoding", "cp1252"});
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string fci = ReadBytes(scratch / "out" / "FCI.txt");
    // Two bytes of UTF-8 in the CSV become one byte in the file. The texts checked below do not
    // come from the item row, so the conversion has to cover the whole file and not just the
    // items.
    EXPECT_NE(fci.find("|5020|V\xE1lvula|"), std::string::npos);
    EXPECT_NE(fci.find("(d\xEDgrafo BR)'\xE7\xE3o'"), std::string::npos);
    EXPECT_NE(fci.find("S\xE3o Jos\xE9 dos Campos"), std::string::npos);
}

// fci-itens.csv shows the item as its record holds it: cleaned of what the
// library removes and cut to the field's width, in characters under
// Windows-1252 (a byte each) and in whole characters of UTF-8.
TEST(Generate, ItemsFileShowsTheDescriptionAsTheRecordHoldsIt) {
    std::string description = " \t!V\xC3\xA1lvula|";          // blanks and "!" lead, "|" inside
    for (int i = 0; i < 130; ++i) description += "\xC3\xA7";  // "ç", two bytes in UTF-8
    // Returns a field by counting separators from 0, in a record as well as in a CSV row. A record
    // opens with a bar, so its field 0 is empty, 1 is "5020" and 2 the description; in the CSV row
    // the description is field 3. Quotes are not understood, so the fields up to the wanted one
    // may not hold a bar or a semicolon.
    const auto described = [](std::string_view fields_line, std::size_t field) {
        std::size_t start = 0;
        for (std::size_t i = 0; i < field; ++i) start = fields_line.find_first_of("|;", start) + 1;
        return std::string(fields_line.substr(start, fields_line.find_first_of("|;", start) - start));
    };
    // 8 bytes and 123 times 2 make 254. One more "ç" would need 256, over the field's 255, so
    // seven of the 130 are cut off.
    std::string kept_utf8 = "V\xC3\xA1lvula";  // 8 bytes, then 123 "ç" fit in 255 bytes
    for (int i = 0; i < 123; ++i) kept_utf8 += "\xC3\xA7";
    // In Windows-1252 the same text takes 7 + 130 = 137 bytes and is not cut at all. It is written
    // here in UTF-8 because the comparison is made in UTF-8.
    std::string kept_cp1252 = "V\xC3\xA1lvula";  // 7 characters, then 130 "ç" fit in 255
    for (int i = 0; i < 130; ++i) kept_cp1252 += "\xC3\xA7";
    for (const auto& [encoding, kept] : {std::pair{"utf8", kept_utf8}, std::pair{"cp1252", kept_cp1252}}) {
        SCOPED_TRACE(encoding);
        ScratchDir scratch;
        const ProgramRun run =
            Generate(scratch, kHeader + description + ";84818099;V-1;;UN;98,00;44,10;45,00\n",
                     {"--encoding", encoding});
        EXPECT_EQ(run.status, 0) << run.err;
        const std::string fci = ReadBytes(scratch / "out" / "FCI.txt");
        const std::string record = fci.substr(fci.find("|5020|"));
        std::string in_record = described(record, 2);
        if (std::string(encoding) == "cp1252") {
            std::string utf8;
            // Turns the record's single bytes into UTF-8 for the comparison. 0xE7, "ç", gives 0xC0
            // | 3 = 0xC3 and 0x80 | 0x27 = 0xA7. This direct split holds for bytes from 0xA0 up,
            // where Windows-1252 and Unicode agree, and the letters used here are in that range.
            for (const unsigned char c : in_record) {
                if (c < 0x80) {
                    utf8 += static_cast<char>(c);
                } else {
                    utf8 += static_cast<char>(0xC0 | (c >> 6));
                    utf8 += static_cast<char>(0x80 | (c & 0x3F));
                }
            }
            in_record = utf8;
        }
        EXPECT_EQ(in_record, kept);
        const std::string items = ReadBytes(scratch / "out" / "fci-itens.csv");
        // The text behind the first line end is the first item's row. It is compared with the
        // UTF-8 form under both encodings, so --encoding changes FCI.txt and not the encoding of
        // fci-itens.csv.
        EXPECT_EQ(described(items.substr(items.find('\n') + 1), 3), kept);  // descricao
    }
}

TEST(Generate, CharacterWithoutWindows1252FormIsAnInputError) {
    ScratchDir scratch;
    // Unlike a text that is too long, which is cut with a warning, a character the output encoding
    // lacks stops the run. The message names the character, the field and the item, and no
    // replacement is written.
    const ProgramRun run = Generate(scratch, kHeader + "Resistor 10 \xE2\x9C\x93;85331000;R-1;;UN;1,00;0;0\n",
                                    {"--encoding", "cp1252"});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(
        run.err.find("items.csv line 2, item R-1: description: \"\xE2\x9C\x93\" has no Windows-1252 form"),
        std::string::npos)
        << run.err;
    EXPECT_FALSE(fs::exists(scratch / "out" / "FCI.txt"));
}

TEST(Generate, Utf8FieldsAreCutToWholeCharactersWithinTheirWidth) {
    ScratchDir scratch;
    // 254 letters and a two-byte "ç": the field's 255 bytes end inside the
    // "ç". The unit "aççç" is 7 bytes for a width of 6.
    const std::string description = std::string(254, 'a') + "\xC3\xA7";
    // The description has 256 bytes. Cutting at 255 would leave half of the "ç", so the whole
    // letter goes and 254 bytes remain. The unit keeps "açç", 5 of its 6 bytes, for the same
    // reason; both warnings therefore say 2 bytes dropped, not 1.
    const ProgramRun run =
        Generate(scratch, kHeader + description + ";84073490;A-1;;a\xC3\xA7\xC3\xA7\xC3\xA7;1;0;0\n");
    EXPECT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(ItemLines(scratch).size(), 1u);
    EXPECT_EQ(ItemLines(scratch)[0],
              "|5020|" + std::string(254, 'a') + "|84073490|A-1||a\xC3\xA7\xC3\xA7|1|0|0|");
    EXPECT_NE(run.err.find("items.csv line 2, item A-1: description cut to its 255 bytes (2 bytes dropped)"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("unit cut to its 6 bytes (2 bytes dropped)"), std::string::npos) << run.err;
}

// Every item field keeps to its width in the layout: a numeric one longer
// than its field is refused naming the width, a text one is cut to it with
// a warning.
TEST(Generate, ItemFieldsKeepToTheirWidthsInTheLayout) {
    ScratchDir scratch;
    // One row is too long in five fields by one character each: 9 digits for 8, 15 for 14, 16 for
    // 15 twice, and 7 for 6. All five have to be named in one run, so the first error may not end
    // the checking of the row.
    const ProgramRun refused = Generate(
        scratch,
        kHeader + "Motor;840734901;A-1;789123401001899;UN;1234567890123456;1234567890123456;1234567\n");
    EXPECT_EQ(refused.status, 2);
    for (const char* width : {"ncm \"840734901\" is longer than its field (8 characters)",
                              "gtin \"789123401001899\" is longer than its field (14 characters)",
                              "output_value \"1234567890123456\" is longer than its field (15 characters)",
                              "imported_value \"1234567890123456\" is longer than its field (15 characters)",
                              "coefficient \"1234567\" is longer than its field (6 characters)"})
        EXPECT_NE(refused.err.find(width), std::string::npos) << width << "\n" << refused.err;

    // A number cut short would be another number, while a shortened code is still of use, so 52
    // letters become 50 with a warning and status 0. The items file of the refused run is replaced
    // by this call.
    const ProgramRun cut =
        Generate(scratch, kHeader + "Motor;84073490;" + std::string(52, 'c') + ";;UN;1;0;0\n");
    EXPECT_EQ(cut.status, 0) << cut.err;
    EXPECT_NE(cut.err.find("item_code cut to its 50 bytes (2 bytes dropped)"), std::string::npos) << cut.err;
    ASSERT_EQ(ItemLines(scratch).size(), 1u);
    EXPECT_EQ(ItemLines(scratch)[0], "|5020|Motor|84073490|" + std::string(50, 'c') + "||UN|1|0|0|");
}

// A row that is questionable but can be written, and the text expected behind its line number in
// the message.
struct WarningCase {
    const char* name;
    std::string row;
    std::string warning;
};

void PrintTo(const WarningCase& c, std::ostream* out) { *out << c.name; }

class ItemWarnings : public ::testing::TestWithParam<WarningCase> {};

// Runs the same file twice, with a scratch folder for each run. Normally the finding is a warning
// and both items are written; with --strict the same words come as an error, the status is 2 and
// the output folder is not created.
TEST_P(ItemWarnings, WarnNamingTheLineAndStopUnderStrict) {
    const std::string csv =
        kHeader + "Motor;84073490;A-1;7891234010018;UN;100,00;50,00;50,00\n" + GetParam().row;
    {
        ScratchDir scratch;
        const ProgramRun run = Generate(scratch, csv);
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_NE(
            run.err.find("warning: " + (scratch / "items.csv").string() + ": line 3: " + GetParam().warning),
            std::string::npos)
            << run.err;
        EXPECT_EQ(ItemLines(scratch).size(), 2u);
    }
    {
        ScratchDir scratch;
        const ProgramRun run = Generate(scratch, csv, {"--strict"});
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(
            run.err.find("error: " + (scratch / "items.csv").string() + ": line 3: " + GetParam().warning),
            std::string::npos)
            << run.err;
        EXPECT_FALSE(fs::exists(scratch / "out"));
    }
}

// For 789123401001 the digits weighted 1 and 3 in turn add up to 62, and 8 is missing to 70, so a
// final 9 is wrong. Twelve digits are a valid length, so 789123401001 by itself is judged by its
// own last digit, while eleven digits are refused by length. 100 of 300 is 33,33, and 33,35 is
// more than 0,01 away. 150 of 100 does give 150,00, so that row is reported for being above 100
// and not for disagreeing.
INSTANTIATE_TEST_SUITE_P(
    Items, ItemWarnings,
    ::testing::Values(
        WarningCase{"GtinCheckDigit", "Motor;84073490;A-2;7891234010019;UN;100,00;50,00;50,00\n",
                    "GTIN 7891234010019: wrong check digit 9, expected 8"},
        WarningCase{"GtinLength", "Motor;84073490;A-2;789123401001;UN;100,00;50,00;50,00\n",
                    "GTIN 789123401001: wrong check digit 1, expected 9"},
        WarningCase{"GtinDigitCount", "Motor;84073490;A-2;78912340100;UN;100,00;50,00;50,00\n",
                    "GTIN 78912340100: a GTIN has 8, 12, 13 or 14 digits, this one 11"},
        WarningCase{"CoefficientDisagrees", "Motor;84073490;A-2;;UN;300,00;100,00;33,35\n",
                    "coefficient 33,35 disagrees with imported value / output value x 100 = 33,33"},
        WarningCase{"CoefficientAbove100", "Motor;84073490;A-2;;UN;100,00;150,00;150,00\n",
                    "coefficient 150,00 is above 100"},
        WarningCase{"EmptyValue", "Motor;84073490;A-2;;UN;100,00;;0\n",
                    "imported_value is empty, not a number"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Generate, CoefficientWithinOneHundredthIsAccepted) {
    ScratchDir scratch;
    // 100 / 300 x 100 = 33,333...: 33,33 and 33,34 are both within 0,01.
    const ProgramRun run = Generate(scratch,
                                    kHeader +
                                        "A;84073490;A;;UN;300,00;100,00;33,33\n"
                                        "B;84073490;B;;UN;300,00;100,00;33,34\n",
                                    {"--strict"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ItemLines(scratch).size(), 2u);
}

TEST(Generate, CompanyFromOptionsAndMissingCompanyValues) {
    ScratchDir scratch;
    WriteBytes(scratch / "items.csv", kHeader + "Motor;84073490;A-1;;UN;100,00;50,00;50,00\n");
    // No --company here: the company's data comes from the options alone. The address and some
    // other values are still missing, so the first run has to stop before the output folder is
    // made.
    std::vector<std::string> args = {"generate", (scratch / "items.csv").string(),
                                     "--input",  (ExamplesDir() / "reference").string(),
                                     "--output", (scratch / "out").string(),
                                     "--cnpj",   "47.318.562/0001-41",
                                     "--name",   "Oficina Modelo",
                                     "--uf",     "SP"};
    ProgramRun run = RunCorvella(args);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("address: no value"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(scratch / "out"));

    // The same arguments are completed and run again. The record holds the bare digits: the
    // points, slash and dash of the CNPJ and the dash of 12233-002 are gone, while the address
    // keeps its comma.
    args.insert(args.end(), {"--state-registration", "ISENTO", "--address", "Rua A, 1", "--cep", "12233-002",
                             "--municipality", "Taubat\xC3\xA9"});
    run = RunCorvella(args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(
        ReadBytes(scratch / "out" / "FCI.txt")
            .find("|0010|47318562000141|Oficina Modelo|ISENTO|Rua A, 1|12233002|Taubat\xC3\xA9|SP|\r\n"),
        std::string::npos);
}

TEST(Generate, ProgressBarOnlyWhenAskedOrOnATerminal) {
    const std::string csv = kHeader + "Motor;84073490;A-1;;UN;100,00;50,00;50,00\n";
    ScratchDir quiet;
    const ProgramRun piped = Generate(quiet, csv);
    // The bar redraws itself with a carriage return, so one of these on either stream would show
    // that it was drawn. The test's own runs are not on a terminal, which is the case that has to
    // stay quiet.
    EXPECT_EQ((piped.out + piped.err).find('\r'), std::string::npos) << "bar drawn into a pipe";
    ScratchDir shown;
    // Asked for by name, the bar appears even though stderr is not a terminal. It must stay off
    // stdout, where the summary goes.
    const ProgramRun run = Generate(shown, csv, {"--progress", "always"});
    // On stderr, for the check pass and the writing pass, never on stdout.
    EXPECT_EQ(run.out.find('\r'), std::string::npos) << run.out;
    EXPECT_NE(run.err.find("\rchecking ["), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("] 100%"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("\rwriting ["), std::string::npos) << run.err;
    // For a program that shows the progress itself: plain lines, each
    // percent once, no bar.
    ScratchDir lines;
    // With "lines" the progress is written as whole lines that another program can read one by
    // one, so no carriage return may appear.
    const ProgramRun listed = Generate(lines, csv, {"--progress", "lines"});
    EXPECT_EQ(listed.err.find('\r'), std::string::npos) << listed.err;
    EXPECT_NE(listed.err.find("checking 100%\n"), std::string::npos) << listed.err;
    EXPECT_NE(listed.err.find("\nwriting 100%\n"), std::string::npos) << listed.err;
    // The end of the pass may not repeat the last percent: a 100 reported by the final item and
    // again on closing would show as two equal lines.
    EXPECT_EQ(listed.err.find("writing 100%\nwriting 100%"), std::string::npos) << listed.err;
}

// The check pass keeps the composed items in a temporary file that is
// larger than the FCI file. Where it cannot be written whole (a file-size
// limit between the two sizes), the items are read again from the CSV:
// every one of them is written.
TEST(Generate, ASpoolThatCannotBeWrittenLosesNoItem) {
    ScratchDir scratch;
    constexpr int kItems = 3000;
    std::string csv = kHeader;
    // The imported value and the coefficient are left empty to keep the records short, which
    // widens the gap between the size of FCI.txt and that of the temporary file.
    for (int i = 0; i < kItems; ++i) csv += "M;84073490;" + std::to_string(i) + ";;UN;1,00;;\n";
    WriteBytes(scratch / "items.csv", csv);
    std::vector<std::string> args = {"generate",  (scratch / "items.csv").string(),
                                     "--company", (ExamplesDir() / "company.ini").string(),
                                     "--input",   (ExamplesDir() / "reference").string(),
                                     "--output",  (scratch / "out").string()};
    // About 40 bytes per item in FCI.txt, over 100 in the spool, and more
    // in the scratch sheet of fci-itens.xlsx.
    constexpr rlim_t kLimit = kItems * 70;
    // The limit is 3000 x 70 = 210000 bytes for a file. At about 40 bytes an item FCI.txt needs
    // some 120000 and fits, while the temporary file needs over 300000 and does not. The arguments
    // are captured by reference, so the option added below counts in the second run.
    const auto run_limited = [&args] {
        return WithFileSizeLimit(kLimit, [&args] { return RunCorvella(args); });
    };
    // The workbook of the items cannot be written whole either: refused,
    // never written short.
    ProgramRun run = run_limited();
    // The first run still makes the workbook, which goes over the limit, and a workbook that came
    // out short refuses the whole run: FCI.txt may not be there either.
    EXPECT_EQ(run.status, 2) << run.out;
    EXPECT_NE(run.err.find("fci-itens.xlsx: the workbook cannot be written: it came out shorter"),
              std::string::npos)
        << run.err;
    EXPECT_FALSE(fs::exists(scratch / "out" / "FCI.txt"));

    // Without the workbook, the temporary file of the items is what goes over the limit, and that
    // alone must not fail the run.
    args.push_back("--no-items-workbook");
    run = run_limited();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ItemLines(scratch).size(), static_cast<std::size_t>(kItems));
    // Makes sure that the limit really lies above the finished file; otherwise the test would not
    // tell a spool that failed from an output that failed.
    EXPECT_LT(ReadBytes(scratch / "out" / "FCI.txt").size(), static_cast<std::size_t>(kLimit));
    EXPECT_NE(run.out.find(std::to_string(kItems) + " items written, 0 rejected"), std::string::npos)
        << run.out;
}

// Without a temporary folder the checked items cannot wait in a scratch
// file: the items file is read again for writing, and a value that waited
// for the file's decimal mark refuses the run, naming why.
TEST(Generate, NoTemporaryFolderLosesNoItem) {
    // Points the program's temporary folder at a path that does not exist, so no scratch file can
    // be opened at all, where the test above lets one start and run full.
    const std::vector<std::string> no_temporary_folder = {"TMPDIR=/nonexistent-corvella-folder"};
    std::string csv = kHeader;
    // The wrong check digit gives each of the thirty rows a warning, more than are shown on
    // stderr. The rest would have waited in a temporary file, which is why the run has to say that
    // just the shown ones were kept.
    for (int i = 0; i < 30; ++i) csv += "M;84073490;" + std::to_string(i) + ";7891234010019;UN;1,00;;\n";
    ScratchDir scratch;
    WriteBytes(scratch / "items.csv", csv);
    const std::vector<std::string> args = {"generate",  (scratch / "items.csv").string(),
                                           "--company", (ExamplesDir() / "company.ini").string(),
                                           "--input",   (ExamplesDir() / "reference").string(),
                                           "--output",  (scratch / "out").string()};
    ProgramRun run = RunCorvella(args, no_temporary_folder);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ItemLines(scratch).size(), 30u);
    EXPECT_NE(run.err.find("only the warnings shown could be kept"), std::string::npos) << run.err;

    WriteBytes(scratch / "items.csv",
               kHeader + "D;84073490;D;;UN;2.000;1.000;50\nC;84073490;C;;UN;1.234,56;617,28;50,00\n");
    // The first run left an FCI.txt here, which the last check would find and take for output of
    // the second run.
    fs::remove_all(scratch / "out");
    run = RunCorvella(args, no_temporary_folder);
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_NE(run.err.find("nonexistent-corvella-folder"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(scratch / "out" / "FCI.txt"));
}

// --messages json: every line on stderr one JSON object a program can
// read, with the place and the field apart from the words; the words are
// the same as the text form's.
TEST(Messages, JsonGivesEachFindingWithItsPlace) {
    ScratchDir scratch;
    const std::string csv = kHeader + "Valvula;84818099;V-1;1,2E+12;UN;98,00;44,10;45,00\n";
    // The value holds a quote, a backslash and a control character, the three kinds that JSON has
    // to escape. The CSV brings an error of its own, a GTIN in scientific notation, so both
    // sources of findings are tested in one run.
    const ProgramRun text = Generate(scratch, csv, {"--cnpj", "1\"2\\3\x01"});
    const ProgramRun json = Generate(scratch, csv, {"--cnpj", "1\"2\\3\x01", "--messages", "json"});
    EXPECT_EQ(json.status, 2);
    EXPECT_EQ(text.status, 2);
    EXPECT_EQ(json.out, "");
    // The company and the items are refused together, the company's value
    // escaped: one run tells every problem.
    const std::string file = (scratch / "items.csv").string();
    // Already in escaped form, because the same words go into both "text" and "detail" of the
    // expected line.
    const std::string words =
        "\\\"1,2E+12\\\" is a number in scientific notation, which has lost digits: format the column as "
        "text in the spreadsheet and export it again";
    // "text" is the full sentence with the file and place in front, and "detail" is the words
    // alone. The file, line, column and field are also members of their own, so a program need not
    // take the sentence apart.
    const std::string item_error = "{\"level\":\"error\",\"code\":\"item\",\"file\":\"" + file +
                                   "\",\"line\":2,\"column\":4,\"field\":\"gtin\",\"text\":\"" + file +
                                   ": line 2, column 4 (gtin): " + words + "\",\"detail\":\"" + words +
                                   "\"}\n";
    const std::string nothing_written =
        "{\"level\":\"error\",\"code\":\"nothing-written\",\"text\":\"nothing was "
        "written\"}\n";
    // Compared as a whole, so the order counts: the company's problem first, then the item's, and
    // last the statement that nothing was written. An extra line on stderr would fail the test as
    // well.
    EXPECT_EQ(
        json.err,
        "{\"level\":\"error\",\"code\":\"company\",\"field\":\"cnpj\",\"text\":\"cnpj: "
        "\\\"1\\\"2\\\\3\\u0001\\\""
        " is not a valid CNPJ (14 characters whose last two are its check digits)\",\"detail\":\"\\\"1\\\"2"
        "\\\\3\\u0001\\\" is not a valid CNPJ (14 characters whose last two are its check digits)\"}\n" +
            item_error + nothing_written);
    EXPECT_NE(text.err.find("corvella: error: company data:\n  cnpj: \"1\"2\\3\\x01\" is not a valid CNPJ"),
              std::string::npos)
        << text.err;
    EXPECT_NE(text.err.find("line 2, column 4 (gtin): \"1,2E+12\" is a number in scientific notation"),
              std::string::npos)
        << text.err;

    // Without the bad CNPJ the company's line disappears and the other two stay the same to the
    // byte, so the item's message does not depend on other findings.
    const ProgramRun items = Generate(scratch, csv, {"--messages", "json"});
    EXPECT_EQ(items.err, item_error + nothing_written);
}

TEST(Messages, JsonWarningsAndUsageErrors) {
    ScratchDir scratch;
    const ProgramRun run = Generate(
        scratch, kHeader + "A;84818099;A-1;;UN;98,00;44,10;45,00\nB;84818099;A-1;;UN;98,00;44,10;45,00\n",
        {"--messages=json"});
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string file = (scratch / "items.csv").string();
    EXPECT_NE(
        run.err.find("{\"level\":\"warning\",\"code\":\"repeated-code\",\"file\":\"" + file +
                     "\",\"line\":3,\"text\":\"" + file + ": line 3: the item code A-1 is on line 2 too"),
        std::string::npos)
        << run.err;
    // These command lines fail while the options themselves are being read, and the error still
    // has to come as JSON, or a calling program could not read why its own call was refused.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"generate", "--messages", "json", "--bogus"},
          std::vector<std::string>{"generate", "--mensagens", "json"}}) {
        const ProgramRun usage = RunCorvella(args);
        EXPECT_EQ(usage.status, 2);
        EXPECT_TRUE(usage.err.starts_with("{\"level\":\"error\",\"code\":\"usage\",\"text\":\""))
            << usage.err;
        // One line end means one object: no usage text or second message may follow it.
        EXPECT_EQ(std::count(usage.err.begin(), usage.err.end(), '\n'), 1) << usage.err;
    }
    // A value that is neither text nor json is an error that names both choices, not a silent
    // return to the default.
    const ProgramRun bad_choice = RunCorvella({"generate", "x.csv", "--messages", "xml"});
    EXPECT_EQ(bad_choice.status, 2);
    EXPECT_NE(bad_choice.err.find("--messages must be text or json, not \"xml\""), std::string::npos)
        << bad_choice.err;
}

// The reference tables are found whatever the case of their names, as the
// library finds them: the folder is accepted and the municipality still
// written by its name from Municipio.RES.
TEST(Generate, ReferenceTablesAreFoundWhateverTheCaseOfTheirNames) {
    ScratchDir scratch;
    const fs::path tables = scratch / "tabelas";
    // Works on a copy, since the tables are renamed below. The two that are not renamed keep their
    // lower-case names, so the folder holds a mix of both.
    fs::copy(ExamplesDir() / "reference", tables);
    fs::rename(tables / "cfop.res", tables / "CFOP.RES");
    fs::rename(tables / "municipio.res", tables / "Municipio.RES");
    WriteBytes(scratch / "items.csv", kHeader + "Valvula;84818099;V-1;;UN;98,00;44,10;45,00\n");
    const ProgramRun run = RunCorvella({"generate", (scratch / "items.csv").string(), "--company",
                                        (ExamplesDir() / "company.ini").string(), "--input", tables.string(),
                                        "--output", (scratch / "out").string()});
    EXPECT_EQ(run.status, 0) << run.err;
    // The name in the record shows that the renamed municipality table was read and not merely
    // accepted as present.
    EXPECT_NE(ReadBytes(scratch / "out" / "FCI.txt").find("S\xC3\xA3o Jos\xC3\xA9 dos Campos"),
              std::string::npos);
}

}  // namespace
}  // namespace corvella::cli::testing
