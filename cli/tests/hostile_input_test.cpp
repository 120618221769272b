// corvella on input shaped by a stranger or a broken export: crafted
// workbooks of a few hundred bytes, CSVs without line ends, returned files
// and histories that lie, FIFOs and devices, links. Each case is refused
// naming its place and the limit that bounded it (so it ends in time by a
// limit, not by luck), and leaves the output as it was; or, where the input
// is sound after all, is read right.
#include <gtest/gtest.h>
#include <minizip/zip.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include "cli_runner.h"

namespace corvella::cli::testing {
namespace {

namespace fs = std::filesystem;

// Writes crafted inputs into a scratch folder, runs corvella on them and checks the exit status,
// the message and the files left behind. The tables of RefusedInput go to ExpectRefused, which
// makes each file, runs it through Generate and then asks Untouched whether the output folder
// still holds just the old FCI.txt that Generate laid down. Tests of returned files go through
// ReturnWith, which does not create its output folder "ret", so the folder's mere existence shows
// that something was written. The expected status is 2 for a refusal, 0 for a run that succeeds
// and 1 for returned items that repeat.
const std::string kOldFci = "old FCI\r\n";
// The column names in the order of the fields of kCsvHeader and kCsvItem. The sheet writers below
// put them in the header row, and XlsxHeaderRow counts on exactly eight of them, one for each of
// columns A to H.
const char* const kItemNames[] = {"descricao", "ncm",         "codigo",          "gtin",
                                  "unidade",   "valor_saida", "valor_importado", "coeficiente"};
// Ends in a line feed, so rows can be appended directly; a test that puts a column before it cuts
// that last byte off and adds its own.
const std::string kCsvHeader = "descricao;ncm;codigo;gtin;unidade;valor_saida;valor_importado;coeficiente\n";
// A sound item: the gtin is left empty, and the coefficient 50,00 is 50,00 of 100,00 in percent.
// Tests that expect a refusal for another reason use it so that the item itself cannot be the
// cause.
const std::string kCsvItem = "Motor;84073490;A-1;;UN;100,00;50,00;50,00\n";

// ---- Making the crafted files ------------------------------------------------

void WriteZip(const fs::path& file, const std::vector<std::pair<std::string, std::string>>& members) {
    // The ASSERT macros return from this function alone, so a caller goes on after a failure here
    // unless it asks HasFatalFailure, as ExpectRefused does.
    zipFile zip = zipOpen64(file.string().c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(zip, nullptr);
    for (const auto& [name, bytes] : members) {
        // Names and contents go in as given, with no check that they form a workbook: the tests
        // need archives with absurd names or with members left out. The last argument asks for
        // ZIP64 records.
        ASSERT_EQ(zipOpenNewFileInZip64(zip, name.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr,
                                        Z_DEFLATED, Z_DEFAULT_COMPRESSION, 1),
                  ZIP_OK);
        ASSERT_EQ(zipWriteInFileInZip(zip, bytes.data(), static_cast<unsigned>(bytes.size())), ZIP_OK);
        ASSERT_EQ(zipCloseFileInZip(zip), ZIP_OK);
    }
    // Closing writes the archive's central directory; without it no reader could find the members.
    ASSERT_EQ(zipClose(zip, nullptr), ZIP_OK);
}

// A header row of the item names, as inline strings, in row 1.
std::string XlsxHeaderRow() {
    // Inline strings keep the text in the cell itself, so the archive needs no shared strings
    // member. The cells get the references A1 to H1.
    std::string row = "<row r=\"1\">";
    const char* columns = "ABCDEFGH";
    for (int c = 0; c < 8; ++c)
        row += std::string("<c r=\"") + columns[c] + "1\" t=\"inlineStr\"><is><t>" + kItemNames[c] +
               "</t></is></c>";
    return row + "</row>";
}

// `r` is text and not a number so that a test can write a row no sheet has, such as "-1" or "0".
// It goes into both the row and the cell reference: XlsxRow("2", "BDWGM") gives row 2 with the
// cell BDWGM2.
std::string XlsxRow(const std::string& r, const std::string& first_cell = "A") {
    return "<row r=\"" + r + "\"><c r=\"" + first_cell + r +
           "\" t=\"inlineStr\"><is><t>Motor</t></is></c></row>";
}

// An .xlsx whose one sheet's XML holds `rows` after the header row.
void WriteXlsx(const fs::path& file, const std::string& rows, const std::string& sheet_name = "Itens",
               const std::string& extra_member = "") {
    // The three members lead from one to the next: the workbook names the sheet and its rId1, the
    // relationships turn rId1 into a path, and the sheet is at that path. `sheet_name` is put into
    // the attribute without escaping, so a caller can pass a character reference such as "&#10;"
    // and have the XML reader turn it into a line break.
    std::vector<std::pair<std::string, std::string>> members = {
        {"xl/workbook.xml",
         "<workbook xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
         "<sheet name=\"" +
             sheet_name + "\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
        {"xl/worksheets/sheet1.xml",
         "<worksheet><sheetData>" + XlsxHeaderRow() + rows + "</sheetData></worksheet>"}};
    // The extra member is not referred to by the others; it is there for its name alone, and its
    // content is one byte.
    if (!extra_member.empty()) members.push_back({extra_member, "x"});
    WriteZip(file, members);
}

// An .ods whose one table holds `rows` after the header row.
void WriteOds(const fs::path& file, const std::string& rows) {
    // The header takes the first row, so the first of `rows` is row 2, the number that the
    // expected messages give.
    std::string header = "<table:table-row>";
    for (const char* name : kItemNames)
        header += std::string("<table:table-cell office:value-type=\"string\"><text:p>") + name +
                  "</text:p></table:table-cell>";
    header += "</table:table-row>";
    WriteZip(
        file,
        {{"content.xml",
          "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
          "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
          "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body><office:spreadsheet>"
          "<table:table table:name=\"Itens\">" +
              header + rows +
              "</table:table></office:spreadsheet></office:body></office:document-content>"}});
}

// A cell with something in it, for rows whose repeats or position must count; an empty row
// repeated past the sheet's end is not refused for itself.
const std::string kOdsMotorCell =
    "<table:table-cell office:value-type=\"string\"><text:p>Motor</text:p></table:table-cell>";

// Excel's XML Spreadsheet 2003 with `rows` after the header row.
std::string Xml2003(const std::string& rows) {
    // This format is plain XML with no ZIP around it, so the result is written with WriteBytes.
    // The header row is closed in the return below, just before `rows`.
    std::string header = "<Row>";
    for (const char* name : kItemNames)
        header += std::string("<Cell><Data ss:Type=\"String\">") + name + "</Data></Cell>";
    return "<?xml version=\"1.0\"?><Workbook xmlns=\"urn:schemas-microsoft-com:office:spreadsheet\" "
           "xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\"><Worksheet ss:Name=\"Itens\"><Table>" +
           header + "</Row>" + rows + "</Table></Worksheet></Workbook>";
}

// ---- Running ---------------------------------------------------------------------

// generate on items into an output folder that holds an old FCI.txt, which
// only a complete run may replace.
ProgramRun Generate(const ScratchDir& scratch, const fs::path& items, std::vector<std::string> extra = {}) {
    // Must run before Untouched is asked, since it makes both the folder and the old FCI.txt that
    // Untouched compares with. `extra` goes after the usual arguments, as with "--history" and its
    // path.
    fs::create_directories(scratch / "out");
    WriteBytes(scratch / "out" / "FCI.txt", kOldFci);
    std::vector<std::string> args = GenerateArgs(items, scratch / "out");
    args.insert(args.end(), extra.begin(), extra.end());
    return RunCorvella(args);
}

// The output folder as the run found it: the old FCI.txt alone.
::testing::AssertionResult Untouched(const ScratchDir& scratch) {
    // Every entry counts, folders too, so a staging folder left behind fails as surely as a new
    // output file. The iterator's order is unspecified, but a list equal to one name needs no
    // sorting.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(scratch / "out"))
        names.push_back(entry.path().filename().string());
    if (names != std::vector<std::string>{"FCI.txt"}) {
        std::string listed;
        for (const std::string& name : names) listed += name + " ";
        return ::testing::AssertionFailure() << "the output folder holds " << listed;
    }
    // The name alone does not show that the file was left alone, so its bytes are compared as
    // well.
    if (ReadBytes(scratch / "out" / "FCI.txt") != kOldFci)
        return ::testing::AssertionFailure() << "FCI.txt changed";
    return ::testing::AssertionSuccess();
}

// One row of a refusal table. `make` writes the input at the path it is given, and the ending in
// `file_name` is part of the case, since a file named .xlsx is held to being a workbook.
struct RefusedInput {
    const char* name;
    const char* file_name;
    std::function<void(const fs::path&)> make;
    std::string expected;  // in the error
};

// Runs each case in a scratch folder of its own, so that one case's leftovers cannot spoil the
// Untouched check of the next. The checks are EXPECTs: a case that fails does not keep the later
// ones from running, and SCOPED_TRACE puts its name in the report.
void ExpectRefused(const std::vector<RefusedInput>& cases) {
    for (const RefusedInput& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir scratch;
        const fs::path items = scratch / c.file_name;
        c.make(items);
        // A failed ASSERT inside `make` ends only `make`. Without this check corvella would run on
        // a half-written file and the failures that follow would hide the real cause.
        if (::testing::Test::HasFatalFailure()) return;
        const ProgramRun run = Generate(scratch, items);
        EXPECT_EQ(run.status, 2) << run.err;
        // The path must follow the prefix directly, so the error is about this input and not about
        // the company file or the reference folder.
        EXPECT_NE(run.err.find("corvella: error: " + items.string()), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(c.expected), std::string::npos) << run.err;
        // Some cases hold a line of 5 MB; a message that quoted the line would be far over this
        // bound.
        EXPECT_LT(run.err.size(), 4096u) << "the message quotes no megabytes";
        EXPECT_TRUE(Untouched(scratch));
    }
}

// ---- Workbooks -------------------------------------------------------------------

// Places written in the file are checked before anything is kept for them:
// a wrapped column counter, a row counted backwards or beyond the sheet, a
// cell given twice never reach the items.
TEST(HostileInput, WorkbookPlacesOutsideTheSheetOrOutOfOrderAreRefused) {
    // The inner lambda holds its own copy of `rows`, because ExpectRefused calls it long after
    // this call has returned.
    const auto xlsx = [](std::string rows) {
        return [rows](const fs::path& file) { WriteXlsx(file, rows); };
    };
    const auto xml2003 = [](std::string rows) {
        return [rows](const fs::path& file) { WriteBytes(file, Xml2003(rows)); };
    };
    // The header is row 1, so the first crafted row without a number is row 2. The first case
    // starts at 2^63-2 and merges 5 more columns, which a signed 64-bit counter cannot hold; the
    // cell after it has no index and would take its place from that counter. An index of 3 and
    // then 2 reads as C2 and then B2. BDWGM is column 999,999 in letters: 2, 4, 23, 7 and 13 in
    // base 26.
    ExpectRefused({
        {"2003: a cell index near 2^63 merged across", "items.xml",
         xml2003("<Row><Cell ss:Index=\"9223372036854775806\" ss:MergeAcross=\"5\"><Data "
                 "ss:Type=\"String\">x</Data>"
                 "</Cell><Cell><Data ss:Type=\"String\">y</Data></Cell></Row>"),
         "the column number \"9223372036854775806\" is no column of a sheet (1 to 16384)"},
        {"2003: a cell index jumping backwards", "items.xml",
         xml2003("<Row><Cell ss:Index=\"3\"><Data ss:Type=\"String\">x</Data></Cell>"
                 "<Cell ss:Index=\"2\"><Data ss:Type=\"String\">y</Data></Cell></Row>"),
         "cell B2 comes after cell C2"},
        {"2003: a row index of 2^63-1", "items.xml",
         xml2003(
             "<Row ss:Index=\"9223372036854775807\"><Cell><Data ss:Type=\"String\">x</Data></Cell></Row>"),
         "the row number \"9223372036854775807\" is no row of a sheet (1 to 1048576)"},
        {"xlsx: row -1", "items.xlsx", xlsx(XlsxRow("-1")), "the row number \"-1\" is no row"},
        {"xlsx: row 0", "items.xlsx", xlsx(XlsxRow("0")), "the row number \"0\" is no row"},
        {"xlsx: row 1,000,000,000", "items.xlsx", xlsx(XlsxRow("1000000000")),
         "the row number \"1000000000\" is no row"},
        {"xlsx: row 2 given twice", "items.xlsx", xlsx(XlsxRow("2") + XlsxRow("2")),
         "cell A2 comes after cell A2: the sheet's cells are out of order or given twice"},
        {"xlsx: rows out of order", "items.xlsx", xlsx(XlsxRow("3") + XlsxRow("2")),
         "cell A2 comes after cell A3"},
        {"xlsx: a cell at column 999,999", "items.xlsx", xlsx(XlsxRow("2", "BDWGM")),
         "the cell reference \"BDWGM2\" is no cell of a sheet"},
    });
}

// Repeats multiply a few bytes: each repeat is bounded by the sheet's
// limits and all of them together by the repeat budget.
TEST(HostileInput, WorkbookRepeatsAreBounded) {
    const auto ods = [](std::string rows) { return [rows](const fs::path& file) { WriteOds(file, rows); }; };
    // Each of these rows stands for 16 times the 1,048,576 rows of a sheet, and the hundred
    // together for 1,677,721,600. Being empty they are not refused for themselves; the error comes
    // at the first cell that would stand after them.
    std::string empty_rows;
    for (int i = 0; i < 100; ++i) empty_rows += "<table:table-row table:number-rows-repeated=\"16777216\"/>";
    // Each limit alone lets this through: 100,000 blanks are under the 131,068 bytes of a cell,
    // and 1,000 rows are under the rows of a sheet. Together they make 100,000,000 bytes, over the
    // 64 MB (67,108,864 bytes) of the shared budget, so only that budget can refuse them.
    const std::string wide_text =
        "<table:table-row table:number-rows-repeated=\"1000\"><table:table-cell office:value-type=\"string\">"
        "<text:p><text:s text:c=\"100000\"/></text:p></table:table-cell></table:table-row>";
    // The expected texts tell which limit stopped the case: the column limit for a repeated cell,
    // the row limit for a repeated row or for a cell after many empty ones, the length of one
    // cell's text, and last the budget. A case stopped by another limit than its own fails here.
    ExpectRefused({
        {"a cell with something in it repeated 2^31-1 columns", "items.ods",
         ods("<table:table-row><table:table-cell table:number-columns-repeated=\"2147483647\" "
             "office:value-type=\"string\"><text:p>x</text:p></table:table-cell></table:table-row>"),
         "row 2: a cell repeated 2147483647 times passes the last column a sheet can have (16384)"},
        {"a row with something in it repeated 2^31-1 times", "items.ods",
         ods("<table:table-row table:number-rows-repeated=\"2147483647\">" + kOdsMotorCell +
             "</table:table-row>"),
         "row 2: a row repeated 2147483647 times passes the last row a sheet can have (1048576)"},
        {"100 x 16,777,216 empty rows, then a cell", "items.ods",
         ods(empty_rows + "<table:table-row>" + kOdsMotorCell + "</table:table-row>"),
         "a cell stands past the last row a sheet can have (1048576)"},
        {"blanks repeated in a cell past its text's limit", "items.ods",
         ods("<table:table-row><table:table-cell office:value-type=\"string\"><text:p><text:s "
             "text:c=\"4000000000\"/></text:p></table:table-cell></table:table-row>"),
         "a cell's text is longer than 131068 bytes"},
        {"rows of repeated blanks past the repeat budget", "items.ods", ods(wide_text),
         "its repeated rows and cells expand to more than 64 MB"},
    });
}

// The container: names read to their length, a document type and its
// entities refused, what inflates measured on the bytes actually read.
TEST(HostileInput, WorkbookContainersAreReadWithinTheirLimits) {
    // Each archive or file has one thing wrong with it, and the expected text must name that
    // thing, not merely say that the workbook could not be read.
    ExpectRefused({
        {"a member name of 2,000 bytes", "items.xlsx",
         [](const fs::path& file) { WriteXlsx(file, "", "Itens", "xl/" + std::string(2000, 'n') + ".xml"); },
         "the workbook is damaged or incomplete"},
        {"a document type with entities", "items.xlsx",
         [](const fs::path& file) {
             // The entity b stands for six times a, 60 characters in all, so nothing here grows
             // large. The refusal must come from the declaration itself and not from a limit on
             // what entities expand to.
             WriteZip(file, {{"xl/workbook.xml",
                              "<!DOCTYPE w [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;\">]>"
                              "<workbook><sheets><sheet name=\"&b;\"/></sheets></workbook>"}});
         },
         "it has a document type declaration (DOCTYPE), which workbooks never have"},
        {"a member that inflates over a thousand times its bytes", "items.xlsx",
         [](const fs::path& file) {
             // Deflate shrinks at best by a little over a thousand to one, and a long run of one
             // byte comes near that. The 24 MB (25,165,824 bytes) of blanks thus take some 24 KB
             // in the archive.
             WriteZip(file, {{"xl/workbook.xml", "<workbook>" + std::string(24 << 20, ' ') + "</workbook>"}});
         },
         "refused as a possible ZIP bomb"},
        {"bytes that are no workbook, named .xlsx", "items.xlsx",
         [](const fs::path& file) { WriteBytes(file, std::string("\x81\x8D\x8F\x90 random bytes\n", 18)); },
         "is named as a workbook (.xlsx) but its bytes are no workbook's"},
    });
}

// ---- Text --------------------------------------------------------------------------

TEST(HostileInput, TextInputsAreBoundedAndNamedForWhatTheyAre) {
    // Takes the bytes as a std::string, which may hold a NUL, and keeps a copy for when
    // ExpectRefused calls the inner lambda.
    const auto csv = [](std::string bytes) {
        return [bytes](const fs::path& file) { WriteBytes(file, bytes); };
    };
    ExpectRefused({
        {"a 5 MB line without a line end", "items.csv",
         csv(kCsvHeader + "Motor;" + std::string(5 << 20, '9')), "line 2: the line is longer than 4 MB"},
        {"a 5 MB header without a line end", "items.csv", csv(std::string(5 << 20, 'x')),
         "line 1: the line is longer than 4 MB"},
        {"a NUL inside an item code", "items.csv",
         csv(kCsvHeader + std::string("Motor;84073490;A-\0-1;;UN;100,00;50,00;50,00\n", 42)),
         "holds a NUL byte (at byte " + std::to_string(kCsvHeader.size() + 17) + ")"},
        {"one damaged byte in a UTF-8 file", "items.csv",
         csv(kCsvHeader +
             "V\xC3\xA1lvula;84818099;V-1;;UN;1,00;0,50;50,00\nMotor \xE9l;84073490;A-1;;UN;1,00;0,50;"
             "50,00\nBomba centr\xC3\xAD"
             "fuga;84137010;B-2;;UN;1,00;0,50;50,00\n"),
         "line 3, character 7: byte 0xE9 is not UTF-8, where the rest of the file is"},
    });
}

// Outside text in a message can neither recolour the terminal nor start a
// line that passes for one of the program's own.
TEST(HostileInput, MessagesShowControlCharactersInsteadOfObeyingThem) {
    ScratchDir scratch;
    // The quoted first column name holds an escape sequence and a line break, and the item row
    // starts with ";" to leave that extra column empty. The unknown column does not stop the run,
    // so the status is 0 and the name turns up in a message.
    WriteBytes(scratch / "items.csv", "\"extra\x1B[31m\ncorvella: error: forged\";" +
                                          kCsvHeader.substr(0, kCsvHeader.size() - 1) + "\n;" + kCsvItem);
    const ProgramRun run = Generate(scratch, scratch / "items.csv");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err.find('\x1B'), std::string::npos) << run.err;
    // The escape byte must be shown as the four characters \x1B. The check before it would also
    // pass if the name were dropped altogether; this one shows that it is still told.
    EXPECT_NE(run.err.find("\\x1B[31m"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("\ncorvella: error: forged"), std::string::npos) << run.err;

    // A sheet named with a line break and a forged message.
    WriteXlsx(scratch / "names.xlsx", "", "Itens&#10;corvella: error: forged");
    const ProgramRun sheets = RunCorvella({"sheets", (scratch / "names.xlsx").string()});
    EXPECT_EQ(sheets.status, 0) << sheets.err;
    // Compared whole: the line break in the name comes out as a backslash and an "n", so one sheet
    // stays one line for whoever reads the list.
    EXPECT_EQ(sheets.out, "Itens\\ncorvella: error: forged\n");

    // A forged line one blank from the edge is indented like any other.
    WriteBytes(scratch / "items2.csv", "\"extra\n corvella: error: forged\";" +
                                           kCsvHeader.substr(0, kCsvHeader.size() - 1) + "\n;" + kCsvItem);
    const ProgramRun blank = Generate(scratch, scratch / "items2.csv");
    // The input has one blank before the forged text and the message three, so the line cannot be
    // taken for one that starts at the edge.
    EXPECT_NE(blank.err.find("\n   corvella: error: forged"), std::string::npos) << blank.err;
}

// ---- What is no regular file -------------------------------------------------

TEST(HostileInput, PipesAndDevicesAreRefusedWithoutWaitingOnThem) {
    ScratchDir scratch;
    // Nothing ever writes to this FIFO. Opening it for reading in the usual way waits for a
    // writer, so a program that opened it before looking at what it is would hang here; /dev/zero,
    // in contrast, opens at once and never ends.
    ASSERT_EQ(mkfifo((scratch / "fifo").c_str(), 0600), 0);
    WriteBytes(scratch / "items.csv", kCsvHeader + kCsvItem);
    const std::string fifo = (scratch / "fifo").string();
    struct Case {
        const char* name;
        std::vector<std::string> args;
    };
    const std::string reference = (ExamplesDir() / "reference").string();
    // Each argument that names an input gets its turn. In the history case the items file is
    // sound, so the FIFO is the only thing left to refuse.
    const std::vector<Case> cases = {
        {"items from a FIFO",
         {"generate", fifo, "--company", (ExamplesDir() / "company.ini").string(), "--input", reference,
          "--output", (scratch / "out").string()}},
        {"items from /dev/zero",
         {"generate", "/dev/zero", "--company", (ExamplesDir() / "company.ini").string(), "--input",
          reference, "--output", (scratch / "out").string()}},
        {"the history from a FIFO",
         {"generate", (scratch / "items.csv").string(), "--company", (ExamplesDir() / "company.ini").string(),
          "--input", reference, "--output", (scratch / "out").string(), "--history", fifo}},
        {"the returned file from a FIFO", {"return", fifo, "--output", (scratch / "ret").string()}},
        {"a workbook's sheets from a FIFO", {"sheets", fifo}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramRun run = RunCorvella(c.args);
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find("is not a regular file (a pipe or a device)"), std::string::npos) << run.err;
        // These cases share one scratch folder and do not go through Generate, so neither folder
        // exists at the start, and none of the runs may create one.
        EXPECT_FALSE(fs::exists(scratch / "out"));
        EXPECT_FALSE(fs::exists(scratch / "ret"));
    }
}

// Files read whole are refused past their limit before they are read (a
// sparse file costs no disk).
TEST(HostileInput, FilesReadWholeAreRefusedPastTheirLimit) {
    ScratchDir scratch;
    for (const char* name : {"huge-return.txt", "huge-history.csv"}) {
        std::FILE* file = std::fopen((scratch / name).c_str(), "wb");
        ASSERT_NE(file, nullptr);
        // Sets the length without writing data: 300 MB is over both the 256 MB of a returned file
        // and the 64 MB of a history.
        ASSERT_EQ(ftruncate(fileno(file), off_t{300} << 20), 0);
        std::fclose(file);
    }
    const ProgramRun returned = RunCorvella(
        {"return", (scratch / "huge-return.txt").string(), "--output", (scratch / "ret").string()});
    EXPECT_EQ(returned.status, 2);
    EXPECT_NE(returned.err.find("huge-return.txt: is larger than 256 MB"), std::string::npos) << returned.err;
    WriteBytes(scratch / "items.csv", kCsvHeader + kCsvItem);
    const ProgramRun generated =
        Generate(scratch, scratch / "items.csv", {"--history", (scratch / "huge-history.csv").string()});
    EXPECT_EQ(generated.status, 2);
    EXPECT_NE(generated.err.find("huge-history.csv: is larger than 64 MB"), std::string::npos)
        << generated.err;
    // Holds for the second run, whose Generate call set up the output folder. The refused history
    // must stop it before FCI.txt is replaced, though the items are sound.
    EXPECT_TRUE(Untouched(scratch));
}

// ---- The returned file and the history ---------------------------------------

const std::string kNumberA = "B01F70AF-10BF-4B1F-848C-65FF57F616FE";
// A second number in the same form as kNumberA, 8-4-4-4-12 hexadecimal digits.
const std::string kNumberB = "0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9";
// A 5020 record with its eight item fields (the fourth, the gtin, is empty), ending in "|" without
// a number or a line end. Adding kNumberA and "|\r\n" makes a returned record; adding "\r\n" alone
// makes a submitted one. Its coefficient 50,00 falls in the band 40-70.
const std::string kItemA = "|5020|Motor|84073490|A-1||UN|100,00|50,00|50,00|";
// 60,00 of 200,00 is 30,00 percent, which falls in the band 0-40, so this item differs from kItemA
// in both code and band.
const std::string kItemB = "|5020|Bomba|84137010|B-2||PC|200,00|60,00|30,00|";
// The order of these columns is the one the history rows in the tests follow: code, band and
// number first.
const std::string kHistoryHeader = "codigo;faixa;numero_fci;coeficiente;ncm;descricao;arquivo_retorno\r\n";

// Leaves "ret" uncreated, so tests may check that it does not exist. A second call in the same
// scratch folder overwrites retorno.txt.
ProgramRun ReturnWith(const ScratchDir& scratch, const std::string& returned,
                      std::vector<std::string> extra = {}) {
    WriteBytes(scratch / "retorno.txt", returned);
    std::vector<std::string> args = {"return", (scratch / "retorno.txt").string(), "--output",
                                     (scratch / "ret").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunCorvella(args);
}

// What a lie in the returned file would have put in the history is refused
// naming it; the history and fci-itens.csv stay as they were.
TEST(HostileInput, ReturnedFilesThatWouldMisplaceNumbersAreRefused) {
    struct Case {
        const char* name;
        std::string returned;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"a \"|\" typed into a description",
         "|5020|Motor 1|2|84073490|A-1||UN|100,00|50,00|50,00|" + kNumberA + "|\r\n",
         "line 1: the 5020 record has 9 fields besides its FCI number, where an item has 8"},
        {"one number for two items", kItemA + kNumberA + "|\r\n" + kItemB + kNumberA + "|\r\n",
         "line 2: the FCI number " + kNumberA + " was given to the item of line 1 already"},
        {"a negative coefficient", "|5020|Motor|84073490|A-1||UN|100,00|50,00|-1|" + kNumberA + "|\r\n",
         "line 1: the 5020 record's coeficiente is not of its shape: \"-1\""},
        {"an item code a spreadsheet would run",
         "|5020|Motor|84073490|=1+1||UN|100,00|50,00|50,00|" + kNumberA + "|\r\n",
         "line 1: the 5020 record's codigo is not of its shape: \"=1+1\""},
        {"a number the history holds for another item", kItemB + kNumberA + "|\r\n",
         "the FCI number " + kNumberA +
             " is there for item A-1 (band 40-70); the returned file gives it to item B-2 "
             "(band 0-40)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir scratch;
        const std::string history =
            kHistoryHeader + "A-1;40-70;" + kNumberA + ";50,00;84073490;Motor;r.txt\r\n";
        WriteBytes(scratch / "historico.csv", history);
        const ProgramRun run =
            ReturnWith(scratch, c.returned, {"--history", (scratch / "historico.csv").string()});
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find(c.expected), std::string::npos) << run.err;
        // Compared byte for byte: even rewriting the history with the same rows but other line
        // ends or order would fail.
        EXPECT_EQ(ReadBytes(scratch / "historico.csv"), history);
        EXPECT_FALSE(fs::exists(scratch / "ret"));
    }
}

// Lines and fields past what any record holds are refused before they are
// split, and a code given many times on both sides is told once, its lines
// counted: what a few megabytes cost stays linear.
TEST(HostileInput, RecordFilesAreReadWithinARecordsLimits) {
    ScratchDir scratch;
    // 200,000 bars are over both the 64 KB and the 64 fields that the message names.
    const ProgramRun bars = ReturnWith(scratch, "|5020|" + std::string(200000, '|') + "\r\n");
    EXPECT_EQ(bars.status, 2);
    EXPECT_NE(bars.err.find("line 1: the line is longer than any record can be (64 KB, 64 fields)"),
              std::string::npos)
        << bars.err;
    // This line is short, so the record's own field count must refuse it. The hundred bars after
    // "|5020|" close a hundred empty fields; the last is the place of the FCI number, which leaves
    // 99.
    const ProgramRun fields = ReturnWith(scratch, "|5020|" + std::string(100, '|') + "\r\n");
    EXPECT_NE(fields.err.find("line 1: the 5020 record has 99 fields besides its FCI number"),
              std::string::npos)
        << fields.err;

    // One field of 100,000 bytes, so here it is the length and not the number of fields that
    // passes the limit. It goes through replay, to show that the records read there are held to
    // the same limit.
    WriteBytes(scratch / "FCI.txt", "|9999|" + std::string(100000, 'x') + "|\r\n");
    const ProgramRun replayed =
        RunCorvella({"replay", (scratch / "FCI.txt").string(), "--input",
                     (ExamplesDir() / "reference").string(), "--output", (scratch / "out").string()});
    EXPECT_EQ(replayed.status, 2);
    EXPECT_NE(replayed.err.find("FCI.txt: line 1: the line is longer than any record can be"),
              std::string::npos)
        << replayed.err;

    // The same item 3,000 times on each side. Matching or telling it by pairs would mean 9,000,000
    // of them, so the message must name the code once, with the first ten lines and the total.
    std::string submitted, returned;
    for (int i = 0; i < 3000; ++i) {
        // The text has 24 fixed characters and 12 hexadecimal digits, 36 in all with room for the
        // closing NUL. The digits come from `i`, so no number is given twice and the repeated code
        // is the only thing to report.
        char number[40];
        std::snprintf(number, sizeof number, "B01F70AF-10BF-4B1F-848C-%012X", i);
        submitted += kItemA + "\r\n";
        returned += kItemA + number + "|\r\n";
    }
    WriteBytes(scratch / "enviado.txt", submitted);
    const ProgramRun twice =
        ReturnWith(scratch, returned, {"--submitted", (scratch / "enviado.txt").string()});
    EXPECT_EQ(twice.status, 1);
    EXPECT_NE(twice.err.find(
                  "item A-1 comes back more than once (lines 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, ... (3000))"),
              std::string::npos)
        << twice.err.substr(0, 2000);
    // Searches again from one past the first hit; a second hit would mean that the item was told
    // more than once.
    EXPECT_EQ(twice.err.find("comes back more than once", twice.err.find("comes back more than once") + 1),
              std::string::npos)
        << "told once";
}

// A history whose header a spreadsheet widened to thousands of columns is
// refused: every line added would be as wide.
TEST(HostileInput, AHistoryOfThousandsOfColumnsIsRefused) {
    ScratchDir scratch;
    std::string header = "codigo;faixa;numero_fci";
    // Two separators between the three names and 5,000 after them make 5,002, and so 5,003
    // columns, all but three without a name.
    for (int i = 0; i < 5000; ++i) header += ";";
    WriteBytes(scratch / "historico.csv", header + "\r\n");
    const ProgramRun run =
        ReturnWith(scratch, kItemA + kNumberA + "|\r\n", {"--history", (scratch / "historico.csv").string()});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("historico.csv: line 1: the history has 5003 columns"), std::string::npos)
        << run.err;
    EXPECT_FALSE(fs::exists(scratch / "ret"));
}

// A description a spreadsheet would run as a formula is written as text in
// fci-itens.csv (an apostrophe before it); the code stays the code.
TEST(HostileInput, ReturnedTextThatLooksLikeAFormulaIsWrittenAsText) {
    ScratchDir scratch;
    const ProgramRun run = ReturnWith(
        scratch, "|5020|=HYPERLINK(\"http://x\")|84073490|A-1||UN|100,00|50,00|50,00|" + kNumberA + "|\r\n");
    // An ASSERT, since after a failed run there may be no fci-itens.csv to read.
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string items = ReadBytes(scratch / "ret" / "fci-itens.csv");
    // Starting the search at the line end pins the code to the start of its row, with no
    // apostrophe before it. The description holds quotes, so the CSV puts it in quotes and doubles
    // the ones inside; the apostrophe stands within them, as part of the text.
    EXPECT_NE(items.find("\r\nA-1;84073490;;\"'=HYPERLINK(\"\"http://x\"\")\";UN;"), std::string::npos)
        << items;
}

// fci-itens.csv and the history are written together or not at all.
TEST(HostileInput, ReturnWritesNothingWhenTheHistoryCannotBeWritten) {
    ScratchDir scratch;
    // A plain file stands where the history's folder would have to be. No path can be opened or
    // created below it, whatever rights the user running the tests has.
    WriteBytes(scratch / "not-a-folder", "a file\n");
    const ProgramRun run = ReturnWith(scratch, kItemA + kNumberA + "|\r\n",
                                      {"--history", (scratch / "not-a-folder" / "historico.csv").string()});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("historico.csv: cannot be written"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(scratch / "ret")) << "no fci-itens.csv without the history";
}

// A link is followed to where it points: a shared history keeps being the
// one shared; an output folder given as a link gets the files.
TEST(HostileInput, LinksAreWrittenThroughToWhereTheyPoint) {
    ScratchDir scratch;
    fs::create_directories(scratch / "shared");
    WriteBytes(scratch / "shared" / "historico.csv", kHistoryHeader);
    fs::create_symlink(scratch / "shared" / "historico.csv", scratch / "historico.csv");
    const ProgramRun returned =
        ReturnWith(scratch, kItemA + kNumberA + "|\r\n", {"--history", (scratch / "historico.csv").string()});
    ASSERT_EQ(returned.status, 0) << returned.err;
    // Writing a new file and renaming it over the given path would replace the link with a file of
    // its own and leave the shared history as it was. This check and the next catch both halves of
    // that.
    EXPECT_TRUE(fs::is_symlink(scratch / "historico.csv"));
    EXPECT_NE(ReadBytes(scratch / "shared" / "historico.csv").find("A-1;40-70;" + kNumberA),
              std::string::npos);

    fs::create_directories(scratch / "real-out");
    // The same for a folder: the link must still be a link after the run, and FCI.txt must be in
    // the folder behind it.
    fs::create_directory_symlink(scratch / "real-out", scratch / "link-out");
    WriteBytes(scratch / "items.csv", kCsvHeader + kCsvItem);
    const ProgramRun generated = RunCorvella(
        {"generate", (scratch / "items.csv").string(), "--company", (ExamplesDir() / "company.ini").string(),
         "--input", (ExamplesDir() / "reference").string(), "--output", (scratch / "link-out").string()});
    EXPECT_EQ(generated.status, 0) << generated.err;
    EXPECT_TRUE(fs::is_symlink(scratch / "link-out"));
    EXPECT_NE(ReadBytes(scratch / "real-out" / "FCI.txt").find("|5020|Motor|84073490|A-1|"),
              std::string::npos);
}

// ---- Encodings named, or read ---------------------------------------------------

// UTF-8 text (of the Basic Multilingual Plane) as Notepad's "Unicode":
// UTF-16, little-endian, with its byte-order mark.
std::string Utf16Le(const std::string& utf8) {
    // Expects valid UTF-8, since the length is taken from the first byte and the bytes after it
    // are read without a check. The two bytes here are the byte-order mark, low byte first.
    std::string out = "\xFF\xFE";
    for (std::size_t at = 0; at < utf8.size();) {
        // A plain char may be signed, and then 0xC3 would be negative and pass for ASCII in the
        // comparison below.
        const auto byte = static_cast<unsigned char>(utf8[at]);
        const std::size_t length = byte < 0x80 ? 1 : byte < 0xE0 ? 2 : 3;
        // Keeps the payload bits of the first byte; the loop then adds six bits from each byte
        // that follows. For C3 A9 the length is 2 and the unit starts at 3; 3 << 6 is 0xC0, and
        // with 0x29 it becomes 0xE9, written as E9 00.
        unsigned unit = length == 1 ? byte : length == 2 ? byte & 0x1F : byte & 0x0F;
        for (std::size_t i = 1; i < length; ++i)
            unit = unit << 6 | (static_cast<unsigned char>(utf8[at + i]) & 0x3F);
        out += static_cast<char>(unit & 0xFF);
        out += static_cast<char>(unit >> 8);
        at += length;
    }
    return out;
}

TEST(HostileInput, Utf16CompanyAndReturnedFilesAreRead) {
    ScratchDir scratch;
    WriteBytes(scratch / "company.ini", Utf16Le(ReadBytes(ExamplesDir() / "company.ini")));
    WriteBytes(scratch / "items.csv", kCsvHeader + kCsvItem);
    const ProgramRun generated = RunCorvella(
        {"generate", (scratch / "items.csv").string(), "--company", (scratch / "company.ini").string(),
         "--input", (ExamplesDir() / "reference").string(), "--output", (scratch / "out").string()});
    EXPECT_EQ(generated.status, 0) << generated.err;
    const ProgramRun returned = ReturnWith(scratch, Utf16Le(kItemA + kNumberA + "|\r\n"));
    EXPECT_EQ(returned.status, 0) << returned.err;
    // The number is searched as plain single bytes, so this also shows that the output is not
    // written in the UTF-16 of its input.
    EXPECT_NE(ReadBytes(scratch / "ret" / "fci-itens.csv").find(kNumberA), std::string::npos);
}

// ---- What still escapes -----------------------------------------------------------

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kUnderAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang answers through __has_feature, GCC defines the macro tested first. The question stands in
// an #if of its own because a preprocessor without __has_feature could not parse the call, even
// behind a defined() in the same condition.
constexpr bool kUnderAddressSanitizer = true;
#else
constexpr bool kUnderAddressSanitizer = false;
#endif
#else
constexpr bool kUnderAddressSanitizer = false;
#endif

// Memory exhausted (here: an address space too small for a returned file
// read whole) ends the run with one line and nothing written.
TEST(HostileInput, ExhaustedMemoryEndsWithOneLineAndNothingWritten) {
    // AddressSanitizer reserves far more address space for its shadow memory than the limit set
    // below, so a program built with it could not even start.
    if (kUnderAddressSanitizer) GTEST_SKIP() << "AddressSanitizer needs an address space of its own";
    ScratchDir scratch;
    // 200 MB of records, written a megabyte at a time.
    std::string megabyte;
    while (megabyte.size() < (std::size_t{1} << 20)) megabyte += "|0001|" + std::string(200, 'x') + "|\r\n";
    // The block is made of whole records of 209 bytes, 5,018 of them, so no record is cut where
    // two blocks meet. Two hundred blocks make 209,752,400 bytes: under the 256 MB at which a
    // returned file is refused for its size, so that limit cannot end the run before memory does.
    std::FILE* file = std::fopen((scratch / "retorno.txt").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(std::fwrite(megabyte.data(), 1, megabyte.size(), file), megabyte.size());
    // One item with its number comes last, after all the filler records.
    const std::string item = kItemA + kNumberA + "|\r\n";
    ASSERT_EQ(std::fwrite(item.data(), 1, item.size(), file), item.size());
    std::fclose(file);
    // prlimit sets the limit for the command it starts, so the test process keeps its own; the
    // "--" ends prlimit's options. The 400 MB (419,430,400 bytes) cannot hold even two copies of
    // the file.
    const ProgramRun run = RunCorvellaUnder(
        {"/usr/bin/prlimit", "--as=" + std::to_string(std::size_t{400} << 20), "--"},
        {"return", (scratch / "retorno.txt").string(), "--output", (scratch / "ret").string()});
    EXPECT_EQ(run.status, 2) << run.err;
    EXPECT_NE(run.err.find("corvella: error: out of memory"), std::string::npos) << run.err;
    // The folder must not appear at all, not even empty.
    EXPECT_FALSE(fs::exists(scratch / "ret"));
}

// A crash while the files are staged takes the staging folder with it.
TEST(HostileInput, ACrashLeavesNoStagingFolderBehind) {
    if (kUnderAddressSanitizer) GTEST_SKIP() << "the sanitizers report a crash themselves";
    ScratchDir scratch;
    // With this many items the writing should last long enough for the staging folder to be seen
    // while the run is still at work.
    const std::string csv = ManyItemsCsv(60000);
    WriteBytes(scratch / "items.csv", csv);
    // Laid down by hand, as Generate would run the program to its end, while this test has to stop
    // it midway.
    fs::create_directories(scratch / "out");
    WriteBytes(scratch / "out" / "FCI.txt", kOldFci);
    // The condition on which the signal is sent: the run must be in the middle of writing its
    // staging folder, or there would be nothing to clean up and the check would prove nothing.
    const auto staging = [&] { return StagingBeingWritten(scratch / "out"); };
    for (const int signal_number : {SIGSEGV, SIGABRT}) {
        SCOPED_TRACE(signal_number);
        // Set anew for each signal, so that the first round's answer does not stand for the
        // second.
        bool sent = false;
        const ProgramRun run =
            RunCorvellaUntil({"generate", (scratch / "items.csv").string(), "--company",
                              (ExamplesDir() / "company.ini").string(), "--input",
                              (ExamplesDir() / "reference").string(), "--output", (scratch / "out").string()},
                             staging, signal_number, sent);
        // A run that got to its end has rightly replaced FCI.txt, so Untouched would fail without
        // any fault in the cleaning up. The skip leaves the whole test, so the remaining signal is
        // not tried either.
        if (!sent) GTEST_SKIP() << "the run ended before the signal could be sent";
        EXPECT_NE(run.status, 0);
        // Covers both halves: no staging folder beside FCI.txt, and the old bytes still in it. The
        // second signal starts from this same folder, so it depends on the first having left it
        // so.
        EXPECT_TRUE(Untouched(scratch));
    }
}

}  // namespace
}  // namespace corvella::cli::testing
