// corvella generate on workbooks, end to end: .xlsx and .ods written by
// LibreOffice from one source (fixtures/workbooks/items.fods), read with
// their values as stored; cells the items cannot take refused by their
// reference; damaged, encrypted and oversized containers refused with
// nothing written.
#include <gtest/gtest.h>
#include <minizip/zip.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "cli_runner.h"
#include "input/workbook/number_formats.h"
#include "zip_writer.h"

namespace corvella::cli::testing {
namespace {

namespace fs = std::filesystem;

// Runs corvella generate and sheets on workbook files and checks the item records, the notes and
// warnings, and the refusals. Inputs are stored fixtures or files built in a ScratchDir, such as
// cut, encrypted or oversized containers. GenerateFrom runs the program with its output in the
// scratch "out" folder, and ItemLines takes the item records from the FCI.txt found there. Where a
// refused run is checked for its output, that folder must not exist. The last test is separate: it
// compares a number-writing function directly with std::to_chars.
fs::path Workbook(const std::string& name) { return FixturesDir() / "workbooks" / name; }

// `extra` holds further options, such as --sheet, placed after the usual arguments; `environment`
// holds NAME=value entries, such as LANG. Since the output folder is the same for a given scratch,
// a test that runs several workbooks and reads the result takes a new ScratchDir for each.
ProgramRun GenerateFrom(const ScratchDir& scratch, const fs::path& items, std::vector<std::string> extra = {},
                        std::vector<std::string> environment = {}) {
    std::vector<std::string> args = GenerateArgs(items, scratch / "out");
    args.insert(args.end(), extra.begin(), extra.end());
    return RunCorvella(args, environment);
}

// Gives the 5020 records in file order, without their line ends, so a test can compare the items
// and leave out the header and totals.
std::vector<std::string> ItemLines(const fs::path& fci) {
    std::vector<std::string> lines;
    const std::string bytes = ReadBytes(fci);
    for (std::size_t at = 0; at < bytes.size();) {
        const std::size_t end = bytes.find("\r\n", at);
        // On a last line without a line end, `end` is npos, and substr cuts the huge length down
        // to what is left.
        if (bytes.compare(at, 6, "|5020|") == 0) lines.push_back(bytes.substr(at, end - at));
        // npos needs its own case: npos + 2 wraps round to 1, and the loop would start over from
        // the second byte without end.
        at = end == std::string::npos ? bytes.size() : end + 2;
    }
    return lines;
}

// The same items from both formats: rich text joined, a GTIN and an item
// code kept as numbers taken as their digits, 9123.45 written 9123,45,
// percentages read as percentages, formulas by their results, the empty
// row skipped and the hidden one read.
TEST(Workbook, BothFormatsGiveTheValuesAsStored) {
    // Values appear in the shortest form with a decimal comma, so 9123.45 is 9123,45 and 2000 has
    // no decimals. An item without a GTIN keeps its empty field between two bars. The second
    // item's literal is split because the f of "fuga" would continue the \xAD escape.
    const std::vector<std::string> expected = {
        "|5020|Motor el\xC3\xA9trico de 24 V|85011019|1001|7891234010018|UN|9123,45|3467,5|38|",
        "|5020|Bomba centr\xC3\xAD"
        "fuga|84137010|B-2||PC|2000|800|40|",
        "|5020|V\xC3\xA1lvula|84813000|V-3||UN|0,1|0,03|30|",
    };
    // The flat OpenDocument source, and Excel's XML Spreadsheet 2003 (as
    // LibreOffice saves it), read the same.
    for (const char* name : {"items.xlsx", "items.ods", "items.fods", "items-2003.xml"}) {
        SCOPED_TRACE(name);
        ScratchDir scratch;
        const ProgramRun run = GenerateFrom(scratch, Workbook(name));
        // The records are read from the output next, so a failed run ends the test here.
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(ItemLines(scratch / "out" / "FCI.txt"), expected);
        // The notes go to stderr although the run succeeds. They tell the user what was decided
        // without asking: which sheet was read, that percentages were taken as such, and that
        // hidden cells may be among the items.
        for (const std::string& note :
             {std::string(name) +
                  ": read sheet \"Itens\", the first of the workbook's 2 sheets (the others: \"Data\")",
              std::string(name) +
                  ", sheet Itens: 2 coefficients formatted as a percentage were read as percentages",
              std::string(name) + ", sheet Itens: the sheet has hidden rows or columns"})
            EXPECT_NE(run.err.find(note), std::string::npos) << note << "\n" << run.err;
    }
}

// A date, a boolean and an error where an item value belongs: each named by
// its cell, all of them, and nothing written.
TEST(Workbook, CellsTheItemsCannotTakeAreRefusedByTheirReference) {
    for (const char* name : {"items.xlsx", "items.ods", "items-2003.xml"}) {
        // The same sheet by name and by position, counted from 1: Data is the second sheet, so
        // both must lead to the same messages.
        for (const std::string sheet : {"Data", "2"}) {
            SCOPED_TRACE(std::string(name) + " --sheet " + sheet);
            ScratchDir scratch;
            const ProgramRun run = GenerateFrom(scratch, Workbook(name), {"--sheet", sheet});
            EXPECT_EQ(run.status, 2);
            const std::string where = std::string(name) + ", sheet Data, cell ";
            // The three cells lie in two rows and are expected from a single run, so reading has
            // to go on after the first bad cell.
            for (const std::string& finding :
                 {where + "E2 (valor_saida): a date or time where a number or code belongs",
                  where + "F2 (valor_importado): a true/false value (TRUE)",
                  where + "E3 (valor_saida): the formula's result is an error (#N/A)"})
                EXPECT_NE(run.err.find(finding), std::string::npos) << finding << "\n" << run.err;
            EXPECT_FALSE(fs::exists(scratch / "out"));
        }
    }
    // A formula is read by its stored result; a cell that has none is refused and not taken as
    // empty or zero.
    ScratchDir scratch;
    const ProgramRun run = GenerateFrom(scratch, Workbook("formula-without-result.xlsx"));
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(
        run.err.find("formula-without-result.xlsx, sheet Itens, cell F2 (valor_importado): a formula saved "
                     "without its result"),
        std::string::npos)
        << run.err;
}

// Numbers past the layout's two decimals are written as stored, each with a
// warning naming its cell; 200.5 and 40.0 need none.
TEST(Workbook, ValuesPastTwoDecimalsAreWrittenAsStoredWithAWarning) {
    ScratchDir scratch;
    const ProgramRun run = GenerateFrom(scratch, Workbook("three-decimals.xlsx"));
    // Warnings leave the exit status at 0, and the file is written.
    EXPECT_EQ(run.status, 0) << run.err;
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(ItemLines(scratch / "out" / "FCI.txt"),
              (std::vector<std::string>{"|5020|Motor|84073490|A-1||UN|100,125|50,0625|50|",
                                        "|5020|Bomba|84073490|A-2||UN|200,5|80,2|40|"}));
    const std::string where = "three-decimals.xlsx, sheet Itens, cell ";
    EXPECT_NE(run.err.find(where + "E2 (valor_saida): \"100,125\" has 3 decimals"), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find(where + "F2 (valor_importado): \"50,0625\" has 4 decimals"), std::string::npos)
        << run.err;
    // One warning for 100,125 and one for 50,0625. The second item's 200,5 and 80,2 and both
    // coefficients stay within two decimals and add none.
    EXPECT_NE(run.out.find("2 warnings"), std::string::npos) << run.out;
}

// A sheet given by its number reads the same in every format, "02" as "2".
TEST(Workbook, ASheetsNumberIsReadAlikeInEveryFormat) {
    for (const char* name : {"items.xlsx", "items.ods", "items-2003.xml"}) {
        SCOPED_TRACE(name);
        ScratchDir scratch;
        const ProgramRun run = GenerateFrom(scratch, Workbook(name), {"--sheet", "02"});
        EXPECT_EQ(run.status, 2);
        // Data is the sheet with a bad E2, so an error naming that cell shows that "02" led to the
        // second sheet.
        EXPECT_NE(run.err.find(std::string(name) + ", sheet Data, cell E2 (valor_saida)"), std::string::npos)
            << run.err;
    }
}

TEST(Workbook, MessagesAreInTheUsersLanguageToo) {
    ScratchDir scratch;
    // --aba is the Portuguese spelling of --sheet, and LANG sets the language of this one run.
    const ProgramRun run =
        GenerateFrom(scratch, Workbook("items.ods"), {"--aba", "Data"}, {"LANG=pt_BR.UTF-8"});
    EXPECT_EQ(run.status, 2);
    // The words "erro", "aba" and "célula" are translated, while the column name valor_saida stays
    // as the items' header writes it.
    EXPECT_NE(run.err.find("corvella: erro: items.ods, aba Data, c\xC3\xA9lula E2 (valor_saida): "),
              std::string::npos)
        << run.err;
}

TEST(Workbook, DamagedEncryptedAndOversizedContainersAreRefused) {
    // The cases share one scratch directory. None of them may create "out", so the check after
    // each run still holds for the next.
    ScratchDir scratch;
    // Outlives the cases below, one of which captures it by reference and uses it when the loop
    // calls it.
    const std::string workbook_xml =
        "<workbook><sheets><sheet name=\"Itens\" id=\"rId1\"/></sheets></workbook>";
    struct Case {
        const char* name;
        // Writes the case's file at the given path; the loop calls it just before the run.
        std::function<void(const fs::path&)> make;
        const char* says;
    };
    const std::vector<Case> cases = {
        {"truncated.xlsx",
         [](const fs::path& file) {
             // A ZIP file keeps its directory at the end, so the first half has lost the list of
             // its entries.
             const std::string whole = ReadBytes(Workbook("items.xlsx"));
             WriteBytes(file, whole.substr(0, whole.size() / 2));
         },
         "the workbook is damaged or incomplete"},
        {"legacy.xls",
         [](const fs::path& file) {
             // 8 + 504 bytes make a file of 512: the start of the file is enough for the refusal,
             // with no workbook content behind it.
             WriteBytes(file, std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(504, '\0'));
         },
         "is a legacy Excel workbook (.xls) or one protected by a password"},
        {"encrypted.xlsx",
         [&](const fs::path& file) {
             // The entry itself is a complete workbook.xml, which leaves the password as the
             // reason for the refusal.
             WriteZip(file, {{"xl/workbook.xml", workbook_xml}}, "senha");
         },
         "the workbook is protected by a password"},
        {"bad-xml.xlsx",
         [](const fs::path& file) {
             // The container is whole and the XML inside breaks off with two elements open, so the
             // message must name the entry and the line, not a damaged ZIP.
             WriteZip(file, {{"xl/workbook.xml", "<workbook><sheets>"}});
         },
         "xl/workbook.xml: damaged XML at line 1"},
        {"bomb.xlsx",
         [](const fs::path& file) {
             // 64 << 20 is 67,108,864 spaces between two short tags. A run of one character packs
             // into very little, so the entry unpacks to many times the size of the file.
             WriteZip(file, {{"xl/workbook.xml",
                              "<workbook>" + std::string(std::size_t{64} << 20, ' ') + "</workbook>"}});
         },
         "refused as a possible ZIP bomb"},
        {"not-a-workbook.xlsx",
         [](const fs::path& file) {
             // A sound ZIP file without any workbook entry: the refusal has to come from what it
             // contains, not from its extension.
             WriteZip(file, {{"readme.txt", "hello"}});
         },
         "is a ZIP file, not a workbook the program reads"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = scratch / c.name;
        c.make(file);
        const ProgramRun run = GenerateFrom(scratch, file);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(scratch / "out"));
    }
}

TEST(Workbook, ASheetThatIsNotThereListsTheSheets) {
    for (const char* name : {"items.xlsx", "items.ods", "items-2003.xml"}) {
        // One name and one number that lead nowhere: the workbooks have two sheets, so 3 is just
        // past the last.
        for (const char* sheet : {"Produtos", "3"}) {
            SCOPED_TRACE(std::string(name) + " --sheet " + sheet);
            ScratchDir scratch;
            const ProgramRun run = GenerateFrom(scratch, Workbook(name), {"--sheet", sheet});
            EXPECT_EQ(run.status, 2);
            // A number is quoted back as it was typed, like a name, and the sheets are listed in
            // the workbook's order.
            EXPECT_NE(run.err.find("the workbook has no sheet \"" + std::string(sheet) +
                                   "\"; its sheets are \"Itens\", \"Data\""),
                      std::string::npos)
                << run.err;
            EXPECT_FALSE(fs::exists(scratch / "out"));
        }
    }
}

// A first sheet that is not the items' (instructions, a cover) is named
// with the workbook's other sheets, the ones to choose from.
TEST(Workbook, ASheetWithoutTheItemsColumnsNamesTheOthers) {
    ScratchDir scratch;
    // The first sheet holds one cell of instructions and the second the header "descricao". The
    // first name's literal is split because the e after \xB5 would be read as part of the escape.
    WriteBytes(
        scratch / "pasta.xml",
        "<?xml version=\"1.0\"?>\n<?mso-application progid=\"Excel.Sheet\"?>\n"
        "<Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
        "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\">\n"
        "<Worksheet ss:Name=\"Instru\xC3\xA7\xC3\xB5"
        "es\"><Table><Row><Cell><Data ss:Type=\"String\">Preencha a aba Itens</Data></Cell></Row>"
        "</Table></Worksheet>\n"
        "<Worksheet ss:Name=\"Itens\"><Table><Row><Cell><Data ss:Type=\"String\">descricao</Data></Cell>"
        "</Row></Table></Worksheet>\n</Workbook>\n");
    // Without --sheet the first sheet is read, here the one with the instructions.
    const ProgramRun run = GenerateFrom(scratch, scratch / "pasta.xml");
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("the header has none of the items' columns"), std::string::npos) << run.err;
    // The hint offers "Itens" for the next run; the program does not move on to that sheet by
    // itself.
    EXPECT_NE(run.err.find("sheet \"Instru\xC3\xA7\xC3\xB5"
                           "es\" does not hold the items' columns; the workbook also has: \"Itens\""),
              std::string::npos)
        << run.err;
    EXPECT_FALSE(fs::exists(scratch / "out"));
}

// `sheets` lists what --sheet can name, in the workbook's order, and
// refuses what is no workbook as generate does.
TEST(Workbook, SheetsCommandListsTheSheetsInOrder) {
    ScratchDir scratch;
    const std::string whole = ReadBytes(Workbook("items.xlsx"));
    // Cut in half as in the generate test above, so both commands are held to the same message for
    // a damaged file.
    WriteBytes(scratch / "truncated.xlsx", whole.substr(0, whole.size() / 2));
    struct Case {
        // A full path, since the cases come from the fixtures, the examples and the scratch
        // directory.
        fs::path file;
        int status;
        const char* out;
        const char* err;
    };
    const std::vector<Case> cases = {
        {Workbook("items.xlsx"), 0, "Itens\nData\n", ""},
        {Workbook("items.ods"), 0, "Itens\nData\n", ""},
        {Workbook("items-2003.xml"), 0, "Itens\nData\n", ""},
        {ExamplesDir() / "items.csv", 2, "", "is not a workbook (.xlsx, .ods)"},
        {scratch / "truncated.xlsx", 2, "", "the workbook is damaged or incomplete"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.string());
        const ProgramRun run = RunCorvella({"sheets", c.file.string()});
        EXPECT_EQ(run.status, c.status);
        // Standard output is compared whole: one name per line with no heading or count, so
        // another program can read the list as it is.
        EXPECT_EQ(run.out, c.out);
        EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
    }
}

}  // namespace
}  // namespace corvella::cli::testing

namespace corvella::cli {
namespace {

// The printf search that stands in for floating-point to_chars where the C++
// library lacks it (the browser's engine) writes the same texts.
TEST(ShortestDecimal, SearchWritesWhatToCharsWrites) {
    // Chosen edges: both zeros, which differ in text though they compare equal; 5e-324, the
    // smallest positive double; 1.5e300, with 301 digits before the point; 0.1 + 0.2, which needs
    // 17 digits; and 2^52 + 1, where doubles lie exactly 1 apart.
    std::vector<double> values = {0.0,
                                  -0.0,
                                  1.0,
                                  0.1,
                                  0.3801,
                                  9123.45,
                                  9123.4500000000007,
                                  1e-7,
                                  5e-324,
                                  1e22,
                                  1.5e300,
                                  7891234010018.,
                                  8481300,
                                  0.1 + 0.2,
                                  -40.75,
                                  123456789012345678.,
                                  2.5e-3,
                                  4503599627370497.};
    // The start must not be zero, as xorshift turns zero into zero for good.
    std::uint64_t state = 88172645463325252ull;  // xorshift: the same doubles on every run
    for (int i = 0; i < 20000; ++i) {
        state ^= state << 13, state ^= state >> 7, state ^= state << 17;
        // Powers from 10^-10 to 10^19. The cast comes before the subtraction because the remainder
        // is unsigned: 5 - 10 would wrap to a huge number instead of giving -5.
        const double scale = std::pow(10.0, static_cast<int>(state % 30) - 10);
        // The shift leaves 53 bits, as many as a double's significand holds, and dividing by 2^53
        // gives a value from 0 up to but not including 1, which is then scaled.
        values.push_back(static_cast<double>(state >> 11) / 9007199254740992.0 * scale);
        // Amounts from 0 to 999999.99, the kind of value items hold: a remainder of 912345 gives
        // 9123.45.
        values.push_back(std::round(static_cast<double>(state % 100000000)) / 100.0);  // two decimals
    }
    for (const double value : values) {
        // Large enough for the fixed form, which has no exponent to shorten it: 5e-324 takes 326
        // characters and 1.5e300 takes 301.
        char buffer[400];
        // Without a precision, to_chars writes the shortest digits that read back as the same
        // double; `fixed` rules out an exponent.
        const auto [last, error] =
            std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
        ASSERT_EQ(error, std::errc());
        // to_chars writes no terminating zero, so the text ends at the pointer it returned.
        EXPECT_EQ(ShortestDecimalBySearch(value), std::string(buffer, last)) << value;
    }
}

}  // namespace
}  // namespace corvella::cli
