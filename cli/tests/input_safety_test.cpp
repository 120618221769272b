// corvella generate on the input people really have: company files with
// gaps and typos, files in either encoding, and output folders that hold
// files worth keeping. Each group is a table: a row per case with its
// input, the exit status and what the files must hold.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "cli_runner.h"

namespace corvella::cli::testing {
namespace {

namespace fs = std::filesystem;

const std::string kHeader = "descricao;ncm;codigo;gtin;unidade;valor_saida;valor_importado;coeficiente\n";
// A row that passes as it stands, so a refusal in the company tests comes from the company data.
// The gtin cell is left empty, and the coefficient agrees with the values: 50,00 of 100,00 is
// 50,00 percent.
const std::string kItem = "Motor;84073490;A-1;;UN;100,00;50,00;50,00\n";
// Valid company data in UTF-8. The cases below derive theirs by swapping exact pieces of this
// text, so a change to its spelling or spacing here must be carried into their Replace calls. It
// ends in a line break, which lets a case append a further key.
const std::string kCompany =
    "cnpj = 47.318.562/0001-41\nname = Metal\xC3\xBArgica Vale\nstate_registration = ISENTO\n"
    "address = Rua A, 10\ncep = 12233-002\nmunicipality = S\xC3\xA3o Jos\xC3\xA9 dos Campos\nuf = SP\n";
// Serves as a marker: a refused run must leave exactly these bytes in FCI.txt.
const std::string kOldFci = "old FCI\r\n";

// Changes the first occurrence only. When the piece is not found the text comes back unchanged and
// nothing fails here, so a case with a stale search text would run on the unmodified company data.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

// Runs generate on the given company text and CSV bytes; the output folder
// already holds an old FCI.txt, which only a complete run may replace.
ProgramRun GenerateWith(const ScratchDir& scratch, const std::string& company, const std::string& csv,
                        std::vector<std::string> extra = {}) {
    // The file names are fixed, so a second call on the same scratch folder overwrites both inputs
    // and puts the old FCI.txt back, but leaves other files in the output folder alone. The tests
    // that look at leftover erro.txt, log.txt and warnings.txt files rely on that.
    WriteBytes(scratch / "company.ini", company);
    WriteBytes(scratch / "items.csv", csv);
    fs::create_directories(scratch / "out");
    WriteBytes(scratch / "out" / "FCI.txt", kOldFci);
    std::vector<std::string> args = {
        "generate", (scratch / "items.csv").string(),       "--company", (scratch / "company.ini").string(),
        "--input",  (ExamplesDir() / "reference").string(), "--output",  (scratch / "out").string()};
    // Options of a case go last, behind the complete default command line.
    args.insert(args.end(), extra.begin(), extra.end());
    return RunCorvella(args);
}

// Splits at CR LF only; a lone line feed stays inside its line. A closing CR LF adds no empty last
// line: "a\r\nb\r\n" is cut at 1 and 4, the position then reaches 6, the size, and the result is
// "a" and "b".
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find("\r\n", at);
        // Without a further CR LF, end is npos and the length becomes a huge number, which substr
        // cuts down to the rest of the text.
        lines.push_back(text.substr(at, end - at));
        // The npos case needs its own branch: npos + 2 wraps round to 1, and the loop would start
        // again near the front instead of ending.
        at = end == std::string::npos ? text.size() : end + 2;
    }
    return lines;
}

// Returns the first record with this code, so for 5020 the first item written. If there is none, a
// readable marker comes back, which no expected record equals, and the failed comparison then
// shows what was missing.
std::string LineOf(const ScratchDir& scratch, const std::string& code) {
    for (const std::string& line : Lines(ReadBytes(scratch / "out" / "FCI.txt"))) {
        // The bar after the code is part of the match, so a longer code that merely starts with
        // the same digits is not taken.
        if (line.starts_with("|" + code + "|")) return line;
    }
    return "<no " + code + " line>";
}

// Looks at the direct entries of the output folder for the prefix of the program's staging names.
// The folder must exist, because directory_iterator throws otherwise.
bool NoStagingLeft(const ScratchDir& scratch) {
    for (const auto& entry : fs::directory_iterator(scratch / "out")) {
        if (entry.path().filename().string().starts_with(".corvella-")) return false;
    }
    return true;
}

// ---- Company data ------------------------------------------------------------

struct CompanyCase {
    // Becomes part of the test's name through the lambda at the end of the suite, so it must be
    // unique in the table and hold only letters, digits and underscores.
    const char* name;
    std::string company;
    // Selects the checks too: 2 means a refusal with the old file kept, any other value leads to
    // the comparison of the 0010 record.
    int status;
    std::string expected;  // in stderr for a refusal, in the 0010 line otherwise
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name; without
// it the parameter would be shown as raw bytes of the struct.
void PrintTo(const CompanyCase& c, std::ostream* out) { *out << c.name; }

class CompanyData : public ::testing::TestWithParam<CompanyCase> {};

// The item file is good in each case, so the outcome depends on the company text alone. A refusal
// is matched by a part of its message, an accepted company by its whole 0010 record, which also
// shows how the values were normalised.
TEST_P(CompanyData, IsCheckedBeforeAnythingIsReplaced) {
    const CompanyCase& c = GetParam();
    ScratchDir scratch;
    const ProgramRun run = GenerateWith(scratch, c.company, kHeader + kItem);
    EXPECT_EQ(run.status, c.status) << run.err;
    if (c.status == 2) {
        EXPECT_NE(run.err.find(c.expected), std::string::npos) << run.err;
        EXPECT_EQ(ReadBytes(scratch / "out" / "FCI.txt"), kOldFci) << "the old file is untouched";
        // The folder started without an erro.txt, so finding one here would mean that a refused
        // run had put files in place.
        EXPECT_FALSE(fs::exists(scratch / "out" / "erro.txt"));
    } else {
        EXPECT_EQ(LineOf(scratch, "0010"), c.expected);
    }
    // Holds for both outcomes: a refusal and a complete run alike must leave no staging entry
    // behind.
    EXPECT_TRUE(NoStagingLeft(scratch));
}

// The refusals quote the value after its punctuation is removed: 0001-42 in the input shows up as
// 47318562000142. Its check digits are wrong because 473185620001 yields 4 and then 1, not 4 and
// 2. The accepted rows show the reverse side: lower-case codes come out in capitals, 12233-002
// loses its hyphen, and a municipality given without accents or by its number comes out under its
// accented name.
INSTANTIATE_TEST_SUITE_P(
    Cases, CompanyData,
    ::testing::Values(
        CompanyCase{"NoCnpj", Replace(kCompany, "cnpj = 47.318.562/0001-41\n", ""), 2,
                    "cnpj: no value: give the key \"cnpj\" a value"},
        CompanyCase{"EmptyCnpj", Replace(kCompany, "47.318.562/0001-41", ""), 2, "cnpj: no value"},
        CompanyCase{"OnlyMalformedLines", "cnpj 47318562000141\nnome\n", 2, "line 1: expected key = value"},
        CompanyCase{"WrongCheckDigit", Replace(kCompany, "0001-41", "0001-42"), 2,
                    "cnpj: \"47318562000142\" is not a valid CNPJ"},
        CompanyCase{"ShortCep", Replace(kCompany, "12233-002", "1223"), 2,
                    "cep: \"1223\" is not a postal code"},
        CompanyCase{"UnknownState", Replace(kCompany, "uf = SP", "uf = ZZ"), 2,
                    "uf: \"ZZ\" is not a Brazilian state code"},
        CompanyCase{"UnknownLayout", kCompany + "layout = 2.0\n", 2,
                    "layout: \"2.0\" is not a layout version"},
        CompanyCase{"LowerCaseCodesUpperCased",
                    Replace(Replace(kCompany, "uf = SP", "uf = sp"), "ISENTO", "isento"), 0,
                    "|0010|47318562000141|Metal\xC3\xBArgica Vale|ISENTO|Rua A, 10|12233002|S\xC3\xA3o "
                    "Jos\xC3\xA9 dos Campos|SP|"},
        CompanyCase{"MunicipalityWithoutAccentsMatched",
                    Replace(kCompany, "S\xC3\xA3o Jos\xC3\xA9 dos Campos", "SAO JOSE DOS CAMPOS"), 0,
                    "|0010|47318562000141|Metal\xC3\xBArgica Vale|ISENTO|Rua A, 10|12233002|S\xC3\xA3o "
                    "Jos\xC3\xA9 dos Campos|SP|"},
        CompanyCase{"MunicipalityAsIbgeCode",
                    Replace(kCompany, "S\xC3\xA3o Jos\xC3\xA9 dos Campos", "3549904"), 0,
                    "|0010|47318562000141|Metal\xC3\xBArgica Vale|ISENTO|Rua A, 10|12233002|S\xC3\xA3o "
                    "Jos\xC3\xA9 dos Campos|SP|"},
        CompanyCase{
            "MunicipalityMisspelt",
            Replace(kCompany, "S\xC3\xA3o Jos\xC3\xA9 dos Campos", "Sao Jose dos Campo"), 2,
            "is not a municipality of SP in municipio.res; the nearest: S\xC3\xA3o Jos\xC3\xA9 dos Campos"},
        CompanyCase{"AlphanumericCnpj", Replace(kCompany, "47.318.562/0001-41", "12.abc.345/01de-35"), 0,
                    "|0010|12ABC34501DE35|Metal\xC3\xBArgica Vale|ISENTO|Rua A, 10|12233002|S\xC3\xA3o "
                    "Jos\xC3\xA9 dos Campos|SP|"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Encodings -----------------------------------------------------------------

struct EncodingCase {
    const char* name;
    std::string company;
    // Raw bytes of the item file, in whichever encoding the case is about; the expected record is
    // in UTF-8 regardless.
    std::string csv;
    std::vector<std::string> options;
    int status;
    // With status 0 the complete 5020 record, otherwise a part of the error text.
    std::string item_line_or_error;
    std::string warning;  // expected on stderr; empty for none
};

void PrintTo(const EncodingCase& c, std::ostream* out) { *out << c.name; }

class Encodings : public ::testing::TestWithParam<EncodingCase> {};

// Company and item file are checked separately: the 5020 record shows how the CSV was decoded, the
// 0000 record how the company's name was. That is how a run with one file in each encoding can
// prove that neither choice spills over to the other.
TEST_P(Encodings, AreDetectedPerFileAndNeverMangleText) {
    const EncodingCase& c = GetParam();
    ScratchDir scratch;
    const ProgramRun run = GenerateWith(scratch, c.company, c.csv, c.options);
    EXPECT_EQ(run.status, c.status) << run.err;
    if (c.status == 0) {
        EXPECT_EQ(LineOf(scratch, "5020"), c.item_line_or_error);
        EXPECT_NE(LineOf(scratch, "0000").find("Metal\xC3\xBArgica"), std::string::npos)
            << LineOf(scratch, "0000");
    } else {
        EXPECT_NE(run.err.find(c.item_line_or_error), std::string::npos) << run.err;
        EXPECT_EQ(ReadBytes(scratch / "out" / "FCI.txt"), kOldFci);
    }
    // An empty warning means that nothing is checked, not that stderr must be free of warnings.
    if (!c.warning.empty()) {
        EXPECT_NE(run.err.find(c.warning), std::string::npos) << run.err;
    }
}

// The letter á is the single byte E1 in Windows-1252. Followed by a plain "l" it is not valid
// UTF-8, which makes the encoding detectable.
const std::string kCp1252Item = "V\xE1lvula;84818099;V-1;;UN;98,00;44,10;45,00\n";
// The same item as it must come out, with á as the UTF-8 pair C3 A1.
const std::string kValveLine = "|5020|V\xC3\xA1lvula|84818099|V-1||UN|98,00|44,10|45,00|";

// A file that starts like a workbook is read as one (and this one is found
// damaged).
constexpr const char* kWorkbookRefusal = "the workbook is damaged or incomplete";

// The Windows-1252 company is made by turning ú, ã and é into one byte each; every one of them
// occurs once in kCompany, so replacing the first occurrence is enough. Where cp1252 is forced on
// UTF-8 text, the text wins over the option and a warning says so. The decomposed row writes á as
// "a" plus the combining accent CC 81 and expects the composed pair C3 A1. The workbook row has
// only the ZIP signature and a name behind it, hence the refusal as damaged.
INSTANTIATE_TEST_SUITE_P(
    Cases, Encodings,
    ::testing::Values(
        EncodingCase{"Cp1252CsvWithUtf8Company", kCompany, kHeader + kCp1252Item, {}, 0, kValveLine, ""},
        EncodingCase{
            "Cp1252CompanyWithUtf8Csv",
            Replace(Replace(Replace(kCompany, "\xC3\xBA", "\xFA"), "\xC3\xA3", "\xE3"), "\xC3\xA9", "\xE9"),
            kHeader + "V\xC3\xA1lvula;84818099;V-1;;UN;98,00;44,10;45,00\n",
            {},
            0,
            kValveLine,
            ""},
        EncodingCase{"Utf8WithBomForcedToCp1252",
                     kCompany,
                     "\xEF\xBB\xBF" + kHeader + "V\xC3\xA1lvula;84818099;V-1;;UN;98,00;44,10;45,00\n",
                     {"--input-encoding", "cp1252"},
                     0,
                     kValveLine,
                     "byte-order mark: read as UTF-8"},
        EncodingCase{"Utf8ForcedToCp1252",
                     kCompany,
                     kHeader + "V\xC3\xA1lvula;84818099;V-1;;UN;98,00;44,10;45,00\n",
                     {"--input-encoding", "cp1252"},
                     0,
                     kValveLine,
                     "read as UTF-8, not as Windows-1252"},
        EncodingCase{"DecomposedAccentsNormalised",
                     kCompany,
                     kHeader + "Va\xCC\x81lvula;84818099;V-1;;UN;98,00;44,10;45,00\n",
                     {},
                     0,
                     kValveLine,
                     ""},
        EncodingCase{"Workbook",
                     kCompany,
                     std::string("PK\x03\x04", 4) + "xl/workbook.xml",
                     {},
                     2,
                     kWorkbookRefusal,
                     ""}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Cells and numbers as people make them -------------------------------------

struct CellCase {
    const char* name;
    std::string csv;  // the whole file
    // 0 leads to a comparison of the whole 5020 record; any other value to a search in stderr and
    // a check that the old FCI.txt is still there.
    int status;
    std::string item_line_or_error;  // the 5020 line, or a part of the error
    std::string message;             // also expected on stderr (a warning, a note); empty for none
};

void PrintTo(const CellCase& c, std::ostream* out) { *out << c.name; }

class Cells : public ::testing::TestWithParam<CellCase> {};

// The company data is the same good text each time, so the cells decide the outcome. The extra
// message is looked for whatever the status, since an accepted row may still carry a warning or a
// note.
TEST_P(Cells, BecomeTheFieldsTheyMeanOrAreRefusedWithTheirPlace) {
    const CellCase& c = GetParam();
    ScratchDir scratch;
    const ProgramRun run = GenerateWith(scratch, kCompany, c.csv);
    EXPECT_EQ(run.status, c.status) << run.err;
    if (c.status == 0) {
        EXPECT_EQ(LineOf(scratch, "5020"), c.item_line_or_error);
    } else {
        EXPECT_NE(run.err.find(c.item_line_or_error), std::string::npos) << run.err;
        EXPECT_EQ(ReadBytes(scratch / "out" / "FCI.txt"), kOldFci);
    }
    if (!c.message.empty()) {
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Cells,
    ::testing::Values(
        CellCase{"TrailingBlanksTrimmed", kHeader + " Motor ;84073490; A-1 ;;UN ;100,00;50,00;50,00\n", 0,
                 "|5020|Motor|84073490|A-1||UN|100,00|50,00|50,00|", ""},
        CellCase{"LineBreakInsideACell", kHeader + "\"Motor\nlinha 2\";84073490;A-1;;UN;100,00;50,00;50,00\n",
                 0, "|5020|Motor linha 2|84073490|A-1||UN|100,00|50,00|50,00|",
                 "line 2, column 1 (descricao): a line break or tab inside the cell was made one blank"},
        CellCase{"PipeAndBangReported", kHeader + "Motor|X!;84073490;A-1;;UN;100,00;50,00;50,00\n", 0,
                 "|5020|MotorX|84073490|A-1||UN|100,00|50,00|50,00|", "cannot stand in an FCI field"},
        CellCase{"EmptyDescription", kHeader + " ;84073490;A-1;;UN;100,00;50,00;50,00\n", 2,
                 "line 2, column 1 (descricao): the cell is empty; an item needs its description", ""},
        CellCase{"EmptyUnit", kHeader + "Motor;84073490;A-1;;;100,00;50,00;50,00\n", 2,
                 "line 2, column 5 (unidade): the cell is empty; an item needs its unit", ""},
        CellCase{"TotalRow", kHeader + kItem + "TOTAL;;;;;100,00;50,00;\n", 2,
                 "line 3, column 2 (ncm): the cell is empty", ""},
        CellCase{"GtinInScientificNotation",
                 kHeader + "Motor;84073490;A-1;7,89123E+12;UN;100,00;50,00;50,00\n", 2,
                 "line 2, column 4 (gtin): \"7,89123E+12\" is a number in scientific notation", ""},
        CellCase{
            "NcmWithoutItsLeadingZero", kHeader + "Cavalo;1012100;A-1;;UN;100,00;50,00;50,00\n", 2,
            "\"1012100\" has 7 digits: the spreadsheet may have dropped its leading zero (01012100, which "
            "ncm.res has)",
            ""},
        // A slash is a group mark like the others: "0101/210" lost its zero too.
        CellCase{"NcmWithASlashAndWithoutItsLeadingZero",
                 kHeader + "Cavalo;101/2100;A-1;;UN;100,00;50,00;50,00\n", 2,
                 "\"1012100\" has 7 digits: the spreadsheet may have dropped its leading zero", ""},
        CellCase{"CurrencyBlankGroupsAndPercent",
                 kHeader + "Motor;84073490;A-1;;UN;R$ 1.234,56;1\xC2\xA0"
                           "234,00;99,68 %\n",
                 0, "|5020|Motor|84073490|A-1||UN|1234,56|1234,00|99,68|", ""},
        CellCase{"LeadingZerosDropped", kHeader + "Motor;84073490;A-1;;UN;0100,00;050,00;50,00\n", 0,
                 "|5020|Motor|84073490|A-1||UN|100,00|50,00|50,00|", ""},
        CellCase{"ExcelSeparatorLine",
                 "sep=,\ndescricao,ncm,codigo,gtin,unidade,valor_saida,valor_importado,coeficiente\nMotor,"
                 "84073490,A-1,,UN,100,50,50\n",
                 0, "|5020|Motor|84073490|A-1||UN|100|50|50|", ""},
        CellCase{
            "MoreThanTwoDecimalsWrittenAsGiven", kHeader + "Motor;84073490;A-1;;UN;100,125;50,0625;50,00\n",
            0, "|5020|Motor|84073490|A-1||UN|100,125|50,0625|50,00|",
            "line 2, column 6 (valor_saida): \"100,125\" has 3 decimals, where the FCI's values carry two"},
        CellCase{"EmptyCoefficientComputed", kHeader + "Motor;84073490;A-1;;UN;300,00;100,00;\n", 0,
                 "|5020|Motor|84073490|A-1||UN|300,00|100,00|33,33|", "coefficient computed as 33,33"}),
    [](const auto& info) { return std::string(info.param.name); });

// Zeros past the second decimal are no decimals: no warning for them.
TEST(Cells, ZerosPastTheSecondDecimalGiveNoWarning) {
    ScratchDir scratch;
    // 100,1200 has four digits after the comma and 50,000 has three, yet those past the second are
    // zeros, so neither value counts as having more than two decimals.
    const ProgramRun run =
        GenerateWith(scratch, kCompany, kHeader + "Motor;84073490;A-1;;UN;100,1200;50,000;50,00\n");
    EXPECT_EQ(run.status, 0) << run.err;
    // Looks for a fragment of the warning that the MoreThanTwoDecimalsWrittenAsGiven case expects.
    // If that wording changes, change it here as well, or this check would pass without testing
    // anything.
    EXPECT_EQ(run.err.find("decimals, where"), std::string::npos) << run.err;
}

// ---- Output safety ---------------------------------------------------------------

TEST(OutputSafety, InputFileAtAnOutputNameIsRefused) {
    ScratchDir scratch;
    fs::create_directories(scratch / "out");
    // The item file itself lies where the output would go. GenerateWith cannot set this up,
    // because it writes its own old FCI.txt to that place.
    WriteBytes(scratch / "out" / "FCI.txt", kHeader + kItem);
    WriteBytes(scratch / "company.ini", kCompany);
    const ProgramRun run = RunCorvella(
        {"generate", (scratch / "out" / "FCI.txt").string(), "--company", (scratch / "company.ini").string(),
         "--input", (ExamplesDir() / "reference").string(), "--output", (scratch / "out").string()});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("is the output folder's FCI.txt, which this run replaces"), std::string::npos)
        << run.err;
    // Byte for byte the user's items: the refusal has to come before anything is moved over them.
    EXPECT_EQ(ReadBytes(scratch / "out" / "FCI.txt"), kHeader + kItem);
}

TEST(OutputSafety, OutputThatIsNoFolderGivesOneMessage) {
    ScratchDir scratch;
    WriteBytes(scratch / "company.ini", kCompany);
    WriteBytes(scratch / "items.csv", kHeader + kItem);
    // A plain file takes the place of the output folder. The set-up is written out by hand because
    // GenerateWith would try to create a folder of that name.
    WriteBytes(scratch / "out", "a file\n");
    const ProgramRun run = RunCorvella(
        {"generate", (scratch / "items.csv").string(), "--company", (scratch / "company.ini").string(),
         "--input", (ExamplesDir() / "reference").string(), "--output", (scratch / "out").string()});
    EXPECT_EQ(run.status, 2);
    // Counting line breaks pins the number of messages, so a further error for the same cause,
    // such as one per output file, would fail here.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 2)
        << run.err;  // the error, "nothing written"
    EXPECT_EQ(ReadBytes(scratch / "out"), "a file\n");
}

TEST(OutputSafety, OldFilesAreReplacedByTheNewSetWithTheirNotices) {
    ScratchDir scratch;
    fs::create_directories(scratch / "out");
    // Only two of the old files are made here; GenerateWith adds the old FCI.txt, so that the run
    // meets all three.
    for (const char* name : {"erro.txt", "log.txt"}) WriteBytes(scratch / "out" / name, "old\r\n");
    const ProgramRun run = GenerateWith(scratch, kCompany, kHeader + kItem);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(LineOf(scratch, "5020"), "|5020|Motor|84073490|A-1||UN|100,00|50,00|50,00|");
    const std::vector<std::string> errors = Lines(ReadBytes(scratch / "out" / "erro.txt"));
    // Must be an ASSERT, since the next lines index up to 5 and would read past the end of a
    // shorter list. The three notices are the last lines, in the order FCI, ERRO, LOG.
    ASSERT_EQ(errors.size(), 6u);
    EXPECT_NE(errors[3].find("arquivo de FCI previamente existente"), std::string::npos);
    EXPECT_NE(errors[4].find("arquivo de ERRO previamente existente"), std::string::npos);
    EXPECT_NE(errors[5].find("arquivo de LOG previamente existente"), std::string::npos);
    // For log.txt it is enough that the old content is gone; its new text is not pinned here.
    EXPECT_NE(ReadBytes(scratch / "out" / "log.txt"), "old\r\n");
    EXPECT_TRUE(NoStagingLeft(scratch));
}

TEST(OutputSafety, InterruptedRunLeavesTheOldFilesAsTheyWere) {
    ScratchDir scratch;
    // So many items keep the program writing long enough for the signal to arrive in the middle.
    const std::string csv = ManyItemsCsv(60000);
    WriteBytes(scratch / "company.ini", kCompany);
    WriteBytes(scratch / "items.csv", csv);
    fs::create_directories(scratch / "out");
    for (const char* name : {"FCI.txt", "erro.txt", "log.txt"}) WriteBytes(scratch / "out" / name, "old\r\n");
    // Ctrl-C as soon as the new FCI.txt is being written.
    const auto writing = [&] { return StagingBeingWritten(scratch / "out"); };
    bool interrupted = false;
    // The condition in writing decides when SIGINT is sent, and interrupted reports back whether
    // it was. The signal has to fall in the staging phase, while the old files are still in their
    // places.
    const ProgramRun run = RunCorvellaUntil(
        {"generate", (scratch / "items.csv").string(), "--company", (scratch / "company.ini").string(),
         "--input", (ExamplesDir() / "reference").string(), "--output", (scratch / "out").string()},
        writing, SIGINT, interrupted);
    // On a fast machine the run may finish first. Its new files are then in place rightly, and the
    // checks below would fail for no fault, so the test is skipped.
    if (!interrupted) GTEST_SKIP() << "the run ended before it could be interrupted";
    EXPECT_NE(run.status, 0);
    for (const char* name : {"FCI.txt", "erro.txt", "log.txt"}) {
        EXPECT_EQ(ReadBytes(scratch / "out" / name), "old\r\n") << name;
    }
    EXPECT_TRUE(NoStagingLeft(scratch)) << "the staging folder is removed on Ctrl-C";
}

// The system calls of one run, as strace writes them: per call its name
// and its first argument, a descriptor's calls named by the path it was
// opened with.
struct TracedCall {
    // Either "fsync" or "rename"; renameat and renameat2 are entered as "rename" as well.
    std::string name;
    std::string path;    // the path, or the path of the descriptor
    std::string target;  // for a rename, the new name
};

// Keeps the calls in the order of the trace, so positions in the result can be compared to tell
// what came first. Opens are not returned; they only serve to give a later fsync its path.
std::vector<TracedCall> ReadTrace(const fs::path& trace) {
    std::vector<TracedCall> calls;
    // Descriptor numbers are reused after a close, and closes are not traced. A new open simply
    // overwrites the entry, so a number stands for the file opened last under it.
    std::map<std::string, std::string> open_files;  // descriptor -> path
    std::istringstream lines(ReadBytes(trace));
    // Wants a number after the equals sign, so failed opens, which strace shows as -1, do not
    // enter the map.
    const std::regex opened(R"re(openat\(AT_FDCWD, "([^"]*)", [^)]*\) = (\d+))re");
    // Only a flush that returned 0 counts. The " +" allows for the blanks with which strace lines
    // up its results. As the patterns are searched for, not matched from the start, a process
    // number in front does no harm.
    const std::regex synced(R"re(fsync\((\d+)\) += 0)re");
    // One pattern for the three rename calls: the AT_FDCWD arguments and the flags are optional,
    // and the result must be 0.
    const std::regex renamed(
        R"re(rename(?:at2?)?\((?:AT_FDCWD, )?"([^"]*)", (?:AT_FDCWD, )?"([^"]*)".*= 0)re");
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (std::regex_search(line, match, opened)) {
            open_files[match[2]] = match[1];
        } else if (std::regex_search(line, match, synced)) {
            // A descriptor with no known open yields an empty path, which matches none of the
            // files looked for.
            calls.push_back({"fsync", open_files[match[1]], ""});
        } else if (std::regex_search(line, match, renamed)) {
            calls.push_back({"rename", match[1], match[2]});
        }
    }
    return calls;
}

// A power cut right after a run must find whole files: each new file is
// flushed to the disk before it is renamed over the old one, and the
// folder after the renames.
TEST(OutputFolder, NewFilesReachTheDiskBeforeTheyReplaceTheOldOnes) {
    if (!fs::exists("/usr/bin/strace")) GTEST_SKIP() << "strace is not installed";
    // An installed strace may still be forbidden to trace, as in some containers. A trial run with
    // --version tells that apart from a real failure of the test.
    if (RunCorvellaUnder({"/usr/bin/strace", "-qq", "-o", "/dev/null"}, {"--version"}).status != 0) {
        GTEST_SKIP() << "strace cannot trace programs here (no ptrace)";
    }
    ScratchDir scratch;
    const fs::path trace = scratch / "trace.txt";
    WriteBytes(scratch / "company.ini", kCompany);
    // The second item's NCM is rejected, so the run ends with 1 and has something to report in
    // erro.txt besides the accepted item in FCI.txt.
    WriteBytes(scratch / "items.csv", kHeader + kItem + "Bomba;99999999;B-1;;UN;100,00;50,00;50,00\n");
    fs::create_directories(scratch / "out");
    for (const char* name : {"FCI.txt", "erro.txt", "log.txt"}) WriteBytes(scratch / "out" / name, "old\r\n");
    // -f also follows threads and child processes, the -e list holds just the calls ReadTrace
    // understands, and -o keeps the trace out of the program's own stderr.
    const ProgramRun run = RunCorvellaUnder(
        {"/usr/bin/strace", "-f", "-qq", "-e", "trace=openat,fsync,rename,renameat,renameat2", "-o",
         trace.string()},
        {"generate", (scratch / "items.csv").string(), "--company", (scratch / "company.ini").string(),
         "--input", (ExamplesDir() / "reference").string(), "--output", (scratch / "out").string()});
    ASSERT_EQ(run.status, 1) << run.err;  // one item rejected: all three files are new
    const std::vector<TracedCall> calls = ReadTrace(trace);

    // Position of the latest of the three renames. Their order among themselves is not prescribed,
    // so the maximum is taken.
    std::size_t last_rename = 0;
    for (const char* name : {"FCI.txt", "erro.txt", "log.txt"}) {
        SCOPED_TRACE(name);
        const auto rename = std::find_if(calls.begin(), calls.end(), [&](const TracedCall& call) {
            return call.name == "rename" && fs::path(call.target) == fs::path(scratch / "out" / name);
        });
        ASSERT_NE(rename, calls.end()) << "the new file is not renamed into place";
        // Searches only the calls before the rename, so reaching rename means "not found". The
        // flushed path must be the rename's old name: flushing some other file proves nothing
        // about this one.
        const auto flush = std::find_if(calls.begin(), rename, [&](const TracedCall& call) {
            return call.name == "fsync" && call.path == rename->path;
        });
        EXPECT_NE(flush, rename) << "renamed before it was flushed: " << rename->path;
        last_rename = std::max(last_rename, static_cast<std::size_t>(rename - calls.begin()));
    }
    // Starts at the last rename, because a flush of the folder before it would not cover that new
    // entry. With three pairs of fsync and rename at positions 0 to 5, last_rename is 5 and the
    // folder's fsync must come at 6 or later.
    const auto folder_flush = std::find_if(
        calls.begin() + static_cast<std::ptrdiff_t>(last_rename), calls.end(), [&](const TracedCall& call) {
            return call.name == "fsync" && fs::path(call.path) == scratch / "out";
        });
    EXPECT_NE(folder_flush, calls.end()) << "the folder is not flushed after the renames";
    // Confirms that the renames brought in a real new file: the old content began with "old".
    EXPECT_EQ(ReadBytes(scratch / "out" / "FCI.txt").substr(0, 6), "|0000|");
}

}  // namespace
}  // namespace corvella::cli::testing

namespace corvella::cli::testing {
namespace {

// ---- Usage and the summary ---------------------------------------------------------

struct UsageCase {
    std::vector<std::string> args;
    int status;
    // A part of the text is enough; both streams are searched together, so a row does not say
    // which of them carries it.
    std::string expected;  // in stdout or stderr
};

TEST(Usage, MistakesAreNamedInPlainWords) {
    // The version row pins the exact text, 3.0.7 together with 307, so it has to change with the
    // program's version. The other rows are usage mistakes and end with 2.
    const std::vector<UsageCase> cases = {
        {{"--version"}, 0, "corvella 3.0.7 (library version 307)"},
        {{"frobnicate"},
         2,
         "unknown command \"frobnicate\": the commands are generate, replay, check, sheets, "
         "compute, return"},
        {{}, 2, "a command is required: generate, replay, check, sheets, compute, return"},
        {{"generate", "--bogus"}, 2, "unknown option --bogus for generate"},
        {{"generate", "x.csv", "--encoding", "latin1"},
         2,
         "--encoding must be utf8 or cp1252, not \"latin1\""},
        {{"generate", "x.csv", "--progress=loud"}, 2, "--progress must be auto, always, never or lines"},
        {{"replay", "x.txt", "--decimal-separator", "comma"},
         2,
         "unknown option --decimal-separator for replay"},
    };
    for (const UsageCase& c : cases) {
        const ProgramRun run = RunCorvella(c.args);
        EXPECT_EQ(run.status, c.status) << c.args.front() << run.err;
        EXPECT_NE((run.out + run.err).find(c.expected), std::string::npos) << run.out << run.err;
    }
}

// The bar in "Motor |" is dropped with a warning and the item still counts as written; the second
// item is rejected for its NCM. That gives 1 written, 1 rejected, 1 warning and status 1. The
// counts are matched literally, with "1 items" as the program prints it.
TEST(Summary, CountsItemsAndWarningsAsTheyAre) {
    ScratchDir scratch;
    const ProgramRun run = GenerateWith(scratch, kCompany,
                                        kHeader +
                                            "Motor |;84073490;A-1;;UN;100,00;50,00;50,00\n"
                                            "Peca;99999999;B-2;;UN;10,00;0;0\n");
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.out.find("1 items written, 1 rejected, 1 warnings"), std::string::npos) << run.out;
    EXPECT_NE(ReadBytes(scratch / "out" / "warnings.txt").find("line 2, column 1 (descricao)"),
              std::string::npos);
    // A later clean run takes the old warnings away with the old files.
    const ProgramRun clean = GenerateWith(scratch, kCompany, kHeader + kItem);
    EXPECT_EQ(clean.status, 0) << clean.err;
    EXPECT_FALSE(fs::exists(scratch / "out" / "warnings.txt"));
}

// 40 descriptions with a bar and 10 GTINs with a wrong check digit make 50 warnings of two kinds,
// while all 50 items are still written. With "30 more" announced, 20 are shown on the terminal.
// The counts by kind add up to 10 + 40 = 50, and the file has one line for each warning.
TEST(Summary, ManyWarningsAreCountedOnTheTerminalAndAllWrittenToTheFile) {
    ScratchDir scratch;
    std::string csv = kHeader;
    for (int i = 0; i < 40; ++i)
        csv += "Motor|;84073490;A-" + std::to_string(i) + ";;UN;100,00;50,00;50,00\n";
    for (int i = 40; i < 50; ++i)
        csv += "Motor;84073490;A-" + std::to_string(i) + ";7891234010019;UN;100,00;50,00;50,00\n";
    const ProgramRun run = GenerateWith(scratch, kCompany, csv);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("... and 30 more warnings"), std::string::npos) << run.err;
    // Counted by kind, for the warnings not shown.
    EXPECT_NE(run.err.find("warnings by kind: GTIN: 10; value changed to fit: 40"), std::string::npos)
        << run.err;
    EXPECT_NE(run.out.find("50 items written, 0 rejected, 50 warnings"), std::string::npos) << run.out;
    const std::string file = ReadBytes(scratch / "out" / "warnings.txt");
    EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 50);
}

}  // namespace
}  // namespace corvella::cli::testing

namespace corvella::cli::testing {
namespace {

// ---- Scale ---------------------------------------------------------------------------

// A file of several megabytes is read in pieces: rows, quoted cells and
// accented letters that fall across the pieces' edges must come out whole,
// in both encodings.
TEST(Scale, LargeFilesAreReadAcrossPiecesIntact) {
    // The larger of the two encodings matters for split characters, the smaller for the size
    // check; both go through the same rows and the same expected output.
    for (const bool cp1252 : {false, true}) {
        ScratchDir scratch;
        const std::string accent = cp1252 ? "\xE7\xE3" : "\xC3\xA7\xC3\xA3";  // "çã"
        std::string csv = kHeader;
        constexpr int kRows = 40000;
        for (int i = 0; i < kRows; ++i) {
            // Each description is quoted and contains a semicolon, so losing track of the quotes
            // at a piece's edge would shift the cells of that row and show up in the comparison.
            csv += "\"Pe" + accent + "a; n. " + std::to_string(i) + "\";84073490;A-" + std::to_string(i) +
                   ";;UN;100,00;50,00;50,00\n";
        }
        ASSERT_GT(csv.size(), 2u << 20) << "the file must span several pieces";
        // Stays empty for cp1252, where a letter is one byte and cannot be split.
        std::string padding;
        if (!cp1252) {
            // A character split by the first piece's edge (1 MiB): a longer
            // first description shifts the rows until one "ç" straddles it.
            constexpr std::size_t kEdge = 1u << 20;
            // Rows are 60 bytes long around this point, so a search starting 80 bytes early finds
            // a "ç" 20 to 79 bytes before the byte at kEdge - 1. The subtraction below is unsigned
            // and needs that lead; longer rows would need an earlier start.
            const std::size_t accent_at = csv.find("\xC3\xA7", kEdge - 80);
            padding.assign(kEdge - 1 - accent_at, 'x');
            // The position is just behind the first row's opening quote. Everything after it moves
            // by the padding's length, which puts C3 on the last byte of the first piece and A7 on
            // the first byte of the next.
            csv.insert(kHeader.size() + 1, padding);
            ASSERT_EQ(csv.substr(kEdge - 1, 2), "\xC3\xA7");
        }
        const ProgramRun run = GenerateWith(scratch, kCompany, csv);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find(std::to_string(kRows) + " items written, 0 rejected, 0 warnings"),
                  std::string::npos)
            << run.out;
        const std::vector<std::string> lines = Lines(ReadBytes(scratch / "out" / "FCI.txt"));
        std::size_t items = 0;
        for (const std::string& line : lines) {
            if (!line.starts_with("|5020|")) continue;
            // Items come out in input order, so the running count gives the number in the text and
            // the code; only the first carries the padding. The literal is split before "a"
            // because the compiler would read it as a further digit of \xA3.
            const std::string expected = "|5020|" + (items == 0 ? padding : std::string()) +
                                         "Pe\xC3\xA7\xC3\xA3"
                                         "a; n. " +
                                         std::to_string(items) + "|84073490|A-" + std::to_string(items) +
                                         "||UN|100,00|50,00|50,00|";
            // An ASSERT, so that one shifted row ends the test instead of reporting thousands of
            // lines.
            ASSERT_EQ(line, expected) << (cp1252 ? "cp1252" : "utf8");
            ++items;
        }
        // The loop compares only the lines that are there; this makes sure that none is missing.
        EXPECT_EQ(items, static_cast<std::size_t>(kRows));
    }
}

}  // namespace
}  // namespace corvella::cli::testing
