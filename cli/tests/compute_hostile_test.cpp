// corvella compute against inputs shaped as an attacker or a broken ERP
// export would shape them: each is computed right or refused with its
// reason and place, within a stated bound, and the output folder keeps its
// old files whenever a run is refused.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "cli_runner.h"
#include "compute_fixture.h"
#include "input/archive/zip_archive.h"
#include "input/workbook/workbook_reader.h"
#include "output/table_workbook.h"
#include "output/working/calculation_working.h"

namespace corvella::cli::testing {
namespace {

// Every line of a stream of --messages json is one JSON object.
void ExpectJsonObjectsOnly(const std::string& stream) {
    for (std::size_t at = 0; at < stream.size();) {
        const std::size_t end = stream.find('\n', at);
        EXPECT_EQ(stream[at], '{') << stream.substr(at, end - at);
        if (end == std::string::npos) break;
        at = end + 1;
    }
}

// The old files a refused run must leave as they were.
class ComputeRefusals : public Compute {
  public:
    void PutOldOutputs() {
        fs::create_directories(scratch_ / "out");
        WriteBytes(scratch_ / "out" / "itens.csv", "last month's items");
        WriteBytes(scratch_ / "out" / "calculo-fci.xlsx", "last month's working");
    }
    void ExpectOldOutputs() {
        EXPECT_EQ(ReadBytes(scratch_ / "out" / "itens.csv"), "last month's items");
        EXPECT_EQ(ReadBytes(scratch_ / "out" / "calculo-fci.xlsx"), "last month's working");
        std::size_t entries = 0;
        for (const auto& entry : fs::directory_iterator(scratch_ / "out")) entries += !entry.path().empty();
        EXPECT_EQ(entries, 2u) << "a staging folder was left behind";
    }
};

// ---- Invoices ------------------------------------------------------------------

// Values no invoice holds, and sums past what the program counts in: each
// refused naming the file (and the line where the value stands), never
// summed into a plausible wrong coefficient.
TEST_F(ComputeRefusals, ValuesNoInvoiceHoldsAndSumsPastTheRange) {
    struct Case {
        const char* name;
        std::function<void(Compute&)> invoices;
        std::vector<std::string> said;  // all in stderr
    };
    const std::vector<Case> cases = {
        {"three imports that add up past 92 billion",
         [](Compute& c) {
             c.Import("INS-1", "1.0000", "92000000000.00");
             c.Import("INS-1", "1.0000", "92000000000.00");
             c.Import("INS-1", "1.0000", "467440738.00");
         },
         {"the input INS-1: its month's values are too large to add up"}},
        {"a negative customs value",
         [](Compute& c) {
             c.Add(I(kCompany, kForeign, "2026-08-05",
                     {L("INS-1", "3102", "1.0000", "400.00", "0.00", "0.00", 1, "-400.00")}, 3));
         },
         {"nota-2.xml: line ", "vBC \"-400.00\" is negative"}},
        {"a negative quantity",
         [](Compute& c) { c.Sale("PROD-1", "-1.0000", "400.00"); },
         {"nota-2.xml: line 33: qCom \"-1.0000\" is negative"}},
        {"a quantity cut by a reference to NUL",
         [](Compute& c) { c.Sale("PROD-1", "5&#0;0", "400.00"); },
         {"nota-2.xml: damaged XML: a character reference to NUL"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(notes());
        fs::remove_all(scratch_ / "out");
        files_ = 0;
        PutOldOutputs();
        Import("INS-1", "1.0000", "100.00");
        c.invoices(*this);
        Bill("PROD-1;INS-1;1\n");
        const ProgramRun run = Run();
        EXPECT_EQ(run.status, 2) << run.out;
        for (const std::string& said : c.said) EXPECT_NE(run.err.find(said), std::string::npos) << run.err;
        ExpectOldOutputs();
    }
}

// What a person or a broken export may give on the command line or in a
// unit: a month before the FCI existed, a unit of a thousand letters; each
// named, and quoted short.
TEST_F(Compute, MonthsAndUnitsAreNamedWithinBounds) {
    Import("INS-1", "1.0000", "100.00");
    Sale("PROD-1", "1.0000", "400.00");
    Bill("PROD-1;INS-1;1\n");
    for (const char* month : {"0000-01", "2012-12", "2026-13"}) {
        SCOPED_TRACE(month);
        const ProgramRun run =
            RunCorvella({"compute", "--month", month, "--company", (ExamplesDir() / "company.ini").string(),
                         "--bom", (scratch_ / "ficha.csv").string(), "--nfe", notes().string(), "--output",
                         (scratch_ / "out").string()});
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find("--month \"" + std::string(month) + "\" is not a month such as 2026-10"),
                  std::string::npos)
            << run.err;
    }
    Add(I(kCompany, kSupplier, "2026-08-21",
          {L("PROD-1", "6102", "1.0000", "400.00", "0.00", "0.00", 0, "", std::string(1000, 'X'))}, 2));
    const ProgramRun run = Run();
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(
        run.err.find("the product PROD-1 is sold in two units (UN and " + std::string(120, 'X') + "...)"),
        std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find(std::string(121, 'X')), std::string::npos);
}

// A product whose latest sales were all cancelled is described by an
// earlier sale that was not.
TEST_F(Compute, AnEarlierSaleDescribesAProductWhoseLatestSalesWereCancelled) {
    Import("INS-1", "1.0000", "100.00");
    Add(I(kCompany, kSupplier, "2026-08-01", {L("PROD-1", "6102", "1.0000", "400.00")}, 2, 1, 1, "100", 50));
    for (int n = 60; n < 65; ++n) {
        Add(I(kCompany, kSupplier, "2026-08-2" + std::to_string(n - 60),
              {L("PROD-1", "6102", "1.0000", "900.00")}, 2, 1, 1, "100", n));
        WriteBytes(notes() / ("cancelamento-" + std::to_string(n) + ".xml"), CancellationXml(n));
    }
    Bill("PROD-1;INS-1;1\n");
    const ProgramRun run = Run();
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ItemLine("PROD-1"),
              "Pe\xC3\xA7"
              "a PROD-1;84073490;PROD-1;7891234010018;UN;400,00;100,00;25,00");
}

// ---- The bill of materials -------------------------------------------------------

// A chain of 30,000 levels and a cycle of 50,000 products are held in
// memory, not on the stack: the chain is computed, the cycle named (its
// middle left out); the products without a coefficient are named up to the
// cap of every kind of finding.
TEST_F(Compute, DeepBillsOfMaterialsAreExpandedAndCyclesNamed) {
    Import("LEAF", "1.0000", "10.00");
    Sale("P0", "1.0000", "40.00");
    std::string chain;
    for (int i = 0; i < 30'000; ++i) chain += "P" + std::to_string(i) + ";P" + std::to_string(i + 1) + ";1\n";
    chain += "P30000;LEAF;1\n";
    Bill(chain);
    ProgramRun run = Run();
    EXPECT_EQ(run.status, 1) << run.err.substr(0, 2000);
    EXPECT_EQ(ItemLine("P0").substr(ItemLine("P0").find(";40,00")), ";40,00;10,00;25,00");
    EXPECT_NE(run.err.find("product P1: no sale"), std::string::npos);
    EXPECT_NE(run.err.find("29000 more products without a coefficient"), std::string::npos)
        << run.err.substr(run.err.size() - 500);

    std::string cycle;
    for (int i = 0; i < 50'000; ++i)
        cycle += "P" + std::to_string(i) + ";P" + std::to_string((i + 1) % 50'000) + ";1\n";
    Bill(cycle);
    run = Run();
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("goes round: P0 -> P1 -> P2"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("... (49980 more) -> "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("P49999 -> P0\n"), std::string::npos) << run.err;
    EXPECT_LT(run.err.size(), 2000u);
}

// Products that each take the next one and an input of their own expand to
// n²/2 inputs: past the stated limit the bill is refused, and the memory the
// run took stays far below what the expansion would have needed.
TEST_F(ComputeRefusals, ABillThatExpandsPastTheLimitIsRefusedWithinBoundedMemory) {
    PutOldOutputs();
    Import("L0", "1.0000", "10.00");
    Sale("P0", "1.0000", "40.00");
    std::string bill;
    for (int i = 0; i < 6'000; ++i) {
        bill += "P" + std::to_string(i) + ";P" + std::to_string(i + 1) + ";1\n";
        bill += "P" + std::to_string(i) + ";L" + std::to_string(i) + ";1\n";
    }
    Bill(bill);
    // The run's peak memory, as time(1) measures it (the last line of stderr).
    const ProgramRun run = RunCorvellaUnder({"/usr/bin/time", "-f", "peak %M KB"}, Args());
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("ficha.csv: the bill of materials expands to more than 1000000 inputs"),
              std::string::npos)
        << run.err;
    const std::size_t peak = run.err.rfind("peak ");
    ASSERT_NE(peak, std::string::npos) << run.err;
    // 18 million inputs expanded unchecked would take gigabytes.
    EXPECT_LT(std::stol(run.err.substr(peak + 5)), 400 * 1024) << "kilobytes";
    ExpectOldOutputs();
}

// ---- Archives -------------------------------------------------------------------

// The end of the central directory: where it starts, how many entries it
// declares, and where the end record is.
struct CentralDirectory {
    std::size_t start = 0;
    std::size_t end_record = 0;
};

CentralDirectory FindCentralDirectory(const std::string& zip) {
    CentralDirectory found;
    found.end_record = zip.rfind(std::string("PK\x05\x06", 4));
    std::uint32_t offset;
    std::memcpy(&offset, zip.data() + found.end_record + 16, 4);
    found.start = offset;
    return found;
}

// The place of each central directory entry.
std::vector<std::size_t> DirectoryEntries(const std::string& zip) {
    const CentralDirectory directory = FindCentralDirectory(zip);
    std::vector<std::size_t> entries;
    for (std::size_t at = directory.start; at < directory.end_record;) {
        entries.push_back(at);
        std::uint16_t name, extra, comment;
        std::memcpy(&name, zip.data() + at + 28, 2);
        std::memcpy(&extra, zip.data() + at + 30, 2);
        std::memcpy(&comment, zip.data() + at + 32, 2);
        at += 46u + name + extra + comment;
    }
    return entries;
}

// An archive whose directory does not read to its end, or whose members
// share their data, is damaged: named, nothing read from it in part.
TEST_F(ComputeRefusals, DamagedArchivesAreRefusedWhole) {
    // An import, a sale, and a third member: the sale's cancellation, or a
    // copy of the sale under another name.
    const auto archive = [this](bool third_is_a_copy) {
        fs::remove_all(notes());
        files_ = 0;
        Import("INS-1", "1.0000", "100.00");
        Sale("PROD-1", "1.0000", "400.00");
        Bill("PROD-1;INS-1;1\n");
        ZipTheNotes(
            "", {{"nota-9.xml", third_is_a_copy ? ReadBytes(notes() / "nota-2.xml") : CancellationXml(2)}});
        return ReadBytes(notes() / "notas.zip");
    };
    struct Case {
        const char* name;
        bool third_is_a_copy;
        std::function<void(std::string&)> spoil;
    };
    const std::vector<Case> cases = {
        {"the second directory entry spoiled", false,
         [](std::string& zip) { zip[DirectoryEntries(zip)[1]] = 'X'; }},
        {"an end record that counts two entries of three", false,
         [](std::string& zip) {
             const CentralDirectory directory = FindCentralDirectory(zip);
             zip[directory.end_record + 8] = 2;
             zip[directory.end_record + 10] = 2;
         }},
        {"the copy's data are the sale's own", true,
         [](std::string& zip) {
             const std::vector<std::size_t> entries = DirectoryEntries(zip);
             std::memcpy(zip.data() + entries[2] + 42, zip.data() + entries[1] + 42, 4);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string zip = archive(c.third_is_a_copy);
        ASSERT_EQ(DirectoryEntries(zip).size(), 3u);
        c.spoil(zip);
        WriteBytes(notes() / "notas.zip", zip);
        fs::remove_all(scratch_ / "out");
        PutOldOutputs();
        const ProgramRun run = Run();
        EXPECT_EQ(run.status, 2) << run.out;
        EXPECT_NE(run.err.find("notas.zip"), std::string::npos) << run.err;
        EXPECT_NE(run.err.find("the ZIP archive is damaged or incomplete"), std::string::npos) << run.err;
        ExpectOldOutputs();
    }
}

// A member read twice is its own data, not another's overlapping it.
TEST(ZipArchive, AMemberReadAgainIsNoOverlap) {
    ScratchDir scratch;
    WriteZip(scratch / "a.zip", {{"um.xml", "<um/>"}, {"dois.xml", "<dois/>"}});
    auto opened = ZipArchive::Open(scratch / "a.zip", WorkbookZipRules());
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<ZipArchive>>(opened));
    ZipArchive& zip = *std::get<std::unique_ptr<ZipArchive>>(opened);
    for (const char* member : {"um.xml", "dois.xml", "um.xml"}) {
        std::string bytes;
        const auto read = zip.Read(member, [&bytes](std::string_view piece) -> OrFailure<bool> {
            bytes += piece;
            return true;
        });
        ASSERT_TRUE(std::holds_alternative<bool>(read)) << std::get<Failure>(read).message;
        EXPECT_EQ(bytes, std::string(member) == "um.xml" ? "<um/>" : "<dois/>");
    }
}

// A FIFO named as an archive is refused at once, never waited on.
TEST_F(ComputeRefusals, AFifoNamedAsAnArchiveIsRefusedAtOnce) {
    PutOldOutputs();
    Bill("PROD-1;INS-1;1\n");
    fs::create_directories(notes());
    ASSERT_EQ(mkfifo((notes() / "notas.zip").c_str(), 0600), 0);
    const ProgramRun run = RunCorvellaUnder(
        {"/usr/bin/timeout", "20"},
        {"compute", "--month", "2026-10", "--company", (ExamplesDir() / "company.ini").string(), "--bom",
         (scratch_ / "ficha.csv").string(), "--nfe", (notes() / "notas.zip").string(), "--output",
         (scratch_ / "out").string()});
    EXPECT_EQ(run.status, 2) << "124: it waited on the FIFO";
    EXPECT_NE(run.err.find("notas.zip: is not a regular file"), std::string::npos) << run.err;
    ExpectOldOutputs();
}

// What members inflate to is held against the compressed bytes read, not
// the archive's size: six members of 15 MB of blanks after a sparse hole of
// 4 GiB (the archive's "size") are a bomb all the same.
TEST_F(ComputeRefusals, ASparseArchiveGetsNoMoreInflationThanItsCompressedBytes) {
    PutOldOutputs();
    Import("INS-1", "1.0000", "100.00");
    Sale("PROD-1", "1.0000", "400.00");
    Bill("PROD-1;INS-1;1\n");
    std::vector<std::pair<std::string, std::string>> bombs;
    for (int i = 0; i < 6; ++i)
        bombs.emplace_back("bomba-" + std::to_string(i) + ".xml",
                           "<a>" + std::string(15u << 20, ' ') + "</a>");
    ZipTheNotes("", bombs);
    const std::string zip = ReadBytes(notes() / "notas.zip");
    {
        const int file = open((notes() / "notas.zip").c_str(), O_WRONLY | O_TRUNC);
        ASSERT_GE(file, 0);
        constexpr off_t kHole = off_t{4} << 30;
        ASSERT_EQ(pwrite(file, zip.data(), zip.size(), kHole), static_cast<ssize_t>(zip.size()));
        close(file);
    }
    const ProgramRun run = Run();
    EXPECT_EQ(run.status, 2) << run.out;
    EXPECT_NE(run.err.find("notas.zip: bomba-"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("possible ZIP bomb"), std::string::npos) << run.err;
    ExpectOldOutputs();
}

// An archive inside an archive is not opened, and said; one whose members'
// names alone take more than 64 MB is refused before they are kept.
TEST_F(Compute, NestedArchivesAreCountedAndLongNamesBounded) {
    Import("INS-1", "1.0000", "100.00");
    Sale("PROD-1", "1.0000", "400.00");
    Bill("PROD-1;INS-1;1\n");
    auto members = ZipTheNotes("", {{"2026-07.zip", "PK\x05\x06" + std::string(18, '\0')}});
    ProgramRun run = Run();
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("warning: 1 ZIP archives inside the archives were not opened"), std::string::npos)
        << run.err;

    members.resize(2);
    for (int i = 0; i < 66'000; ++i) {
        std::string name = std::to_string(i) + "-";
        name.resize(1'020, 'n');
        members.emplace_back(name + ".txt", "");
    }
    WriteZip(notes() / "notas.zip", members);
    fs::remove_all(scratch_ / "out");
    run = Run();
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("the names of the ZIP archive's members take more than 64 MB"), std::string::npos)
        << run.err;
    EXPECT_FALSE(fs::exists(scratch_ / "out"));
}

// ---- The tables -----------------------------------------------------------------

// The bill of materials, the input links and the price list, as CSV or as
// workbooks, read whole with every column they name, wherever it stands.
TEST_F(Compute, TablesAsWorkbooksReadEveryColumnTheyName) {
    const auto workbook = [this](const std::string& name, const std::vector<std::string>& headers,
                                 const std::vector<std::vector<TableCell>>& rows) {
        auto created = TableWorkbook::Create(scratch_ / name);
        ASSERT_TRUE(std::holds_alternative<std::unique_ptr<TableWorkbook>>(created));
        TableWorkbook& book = *std::get<std::unique_ptr<TableWorkbook>>(created);
        const std::size_t sheet = book.AddSheet("Planilha1", headers);
        for (const auto& row : rows) book.AddRow(sheet, row);
        ASSERT_TRUE(std::holds_alternative<bool>(book.Close()));
    };
    const auto text = [](std::string value) { return TableCell{std::move(value), std::nullopt, 0}; };
    const auto number = [](const char* value) { return TableCell{{}, D(value), 4}; };

    // A supplier's pieces, ten to the bill's unit, through a links workbook
    // whose factor comes after a column of notes.
    Add(I(kSupplier, kCompany, "2026-08-03",
          {L("SUP-7", "5101", "100.0000", "1000.00", "0.00", "0.00", 1, "", "PC")}, 1));
    Sale("PROD-1", "2.0000", "800.00");
    workbook("insumos.xlsx", {"insumo", "cnpj_fornecedor", "codigo_fornecedor", "observacao", "fator"},
             {{text("INS-1"), text("11222333000181"), text("SUP-7"), text("caixas de dez"), number("10")}});
    workbook("ficha.xlsx", {"produto", "insumo", "quantidade"},
             {{text("PROD-1"), text("INS-1"), number("1.9")}, {text("PROD-2"), text("INS-1"), number("1")}});
    workbook("precos.xlsx", {"produto", "preco", "descricao", "ncm", "unidade"},
             {{text("PROD-2"), number("1250"), text("Bomba nova"), text("84137010"), text("UN")}});
    WriteBytes(scratch_ / "ficha.fods",
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
               "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
               "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:mimetype="
               "\"application/vnd.oasis.opendocument.spreadsheet\"><office:body><office:spreadsheet>"
               "<table:table table:name=\"Ficha\">"
               "<table:table-row><table:table-cell office:value-type=\"string\"><text:p>produto</text:p>"
               "</table:table-cell><table:table-cell office:value-type=\"string\"><text:p>insumo</text:p>"
               "</table:table-cell><table:table-cell office:value-type=\"string\"><text:p>quantidade</text:p>"
               "</table:table-cell></table:table-row>"
               "<table:table-row><table:table-cell office:value-type=\"string\"><text:p>PROD-1</text:p>"
               "</table:table-cell><table:table-cell office:value-type=\"string\"><text:p>INS-1</text:p>"
               "</table:table-cell><table:table-cell office:value-type=\"float\" office:value=\"1.9\">"
               "<text:p>1,9</text:p></table:table-cell></table:table-row>"
               "<table:table-row><table:table-cell office:value-type=\"string\"><text:p>PROD-2</text:p>"
               "</table:table-cell><table:table-cell office:value-type=\"string\"><text:p>INS-1</text:p>"
               "</table:table-cell><table:table-cell office:value-type=\"float\" office:value=\"1\">"
               "<text:p>1</text:p></table:table-cell></table:table-row>"
               "</table:table></office:spreadsheet></office:body></office:document>\n");
    Bill("PROD-1;INS-1;1,9\nPROD-2;INS-1;1\n");  // as CSV, the same
    inputs_file_ = "insumos.xlsx";
    prices_file_ = "precos.xlsx";
    // 10 a piece x 10 pieces x 1.9 = 190.00 of 400.00 a unit: 47.50 %
    for (const char* bill : {"ficha.csv", "ficha.xlsx", "ficha.fods"}) {
        SCOPED_TRACE(bill);
        fs::remove_all(scratch_ / "out");
        bom_file_ = bill;
        const ProgramRun run = Run();
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(ItemLine("PROD-1").substr(ItemLine("PROD-1").find(";400,00")), ";400,00;190,00;47,50");
        // never sold: its price and description from the list's workbook
        EXPECT_EQ(ItemLine("PROD-2"), "Bomba nova;84137010;PROD-2;;UN;1250,00;100,00;8,00");
    }
}

// Numbers as generate reads them, one column of a header, one row a key:
// each table's faults named with the file and the lines.
TEST_F(Compute, TablesReadNumbersHeadersAndKeysAsGenerateDoes) {
    Import("INS-1", "1.0000", "100.00");
    Import("INS-2", "1.0000", "10.00");
    Sale("PROD-1", "1.0000", "400.00");
    struct Case {
        const char* name;
        std::string bill, links, prices;
        std::string expected;  // in the line of the product that starts it, or in stderr when the status is 2
        int status = 0;
    };
    const std::string described = "produto;preco;descricao;ncm;unidade\n";
    const std::vector<Case> cases = {
        {"a price with a grouping comma", "PROD-2;INS-1;1\n", "",
         described + "PROD-2;\"1,234.56\";B;84137010;UN\n", "PROD-2;;UN;1234,56;100,00;8,10"},
        {"a price with blanks between groups and a decimal comma", "PROD-2;INS-1;1\n", "",
         described + "PROD-2;1 234,56;B;84137010;UN\n", "PROD-2;;UN;1234,56;100,00;8,10"},
        {"a three-decimal value another value of the file tells", "PROD-1;INS-1;0,5\nPROD-1;INS-2;1,250\n",
         "", "", "PROD-1;7891234010018;UN;400,00;62,50;15,63"},
        {"a value that may be grouped and nothing tells", "PROD-1;INS-1;1.250\n", "", "",
         "ficha.csv: line 2: the quantidade \"1.250\" may have a thousands separator", 2},
        {"a header that names a column twice", "", "", "",
         "ficha.csv: line 1: the header names the column quantidade twice (columns 3 and 4)", 2},
        {"an input link given twice", "PROD-1;INS-1;1\n",
         "insumo;cnpj_fornecedor;codigo_fornecedor;fator\nINS-1;11222333000181;SUP-7;10\n"
         "INS-1;11.222.333/0001-81;SUP-7;12\n",
         "", "insumos.csv: line 3: 11222333000181;SUP-7 is given again (line 2 gave it first)", 2},
        {"a price given twice", "PROD-1;INS-1;1\n", "",
         "produto;preco\nPROD-1;10,00\nPROD-2;11,00\nPROD-1;12,00\n",
         "precos.csv: line 4: PROD-1 is given again (line 2 gave it first)", 2},
        {"a negative price", "PROD-1;INS-1;1\n", "", "produto;preco\nPROD-1;-10,00\n",
         "precos.csv: line 2: the preco \"-10,00\" is not a number above zero", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(scratch_ / "out");
        fs::remove(scratch_ / "insumos.csv");
        fs::remove(scratch_ / "precos.csv");
        if (c.bill.empty()) {
            WriteBytes(scratch_ / "ficha.csv", "produto;insumo;quantidade;quantidade\nPROD-1;INS-1;1;2\n");
        } else {
            Bill(c.bill);
        }
        if (!c.links.empty()) WriteBytes(scratch_ / "insumos.csv", c.links);
        if (!c.prices.empty()) WriteBytes(scratch_ / "precos.csv", c.prices);
        const ProgramRun run = Run();
        EXPECT_EQ(run.status, c.status) << run.err;
        if (c.status == 2) {
            EXPECT_NE(run.err.find(c.expected), std::string::npos) << run.err;
            EXPECT_FALSE(fs::exists(scratch_ / "out"));
        } else {
            const std::string product = c.expected.substr(0, c.expected.find(';'));
            EXPECT_NE(ItemLine(product).find(c.expected), std::string::npos) << ItemLine(product);
        }
    }
}

// ---- Messages and outputs ----------------------------------------------------------

// Text from the invoices reaches the terminal escaped, on stdout as on
// stderr: a product code cannot forge a line of the program's.
TEST_F(Compute, OutsideTextCannotForgeALine) {
    Import("INS-1", "1.0000", "100.00");
    Sale("P&#10;corvella: error: forged&#27;[2J", "1.0000", "400.00");
    Bill("\"P\ncorvella: error: forged\x1B[2J\";INS-1;1\n");
    const ProgramRun run = Run({"--progress", "lines", "--messages", "json"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out.find("\ncorvella: error: forged"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find('\x1B'), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("P\\ncorvella: error: forged\\x1B[2J: output 400,00"), std::string::npos)
        << run.out;
    // With --messages json, stderr is JSON objects only, progress lines too.
    ExpectJsonObjectsOnly(run.err);
    EXPECT_NE(
        run.err.find("{\"level\":\"progress\",\"code\":\"progress\",\"text\":\"reading\",\"percent\":100}"),
        std::string::npos)
        << run.err;

    const ProgramRun checked = RunCorvella({"check", "uf", "S\x1B[2JP"});
    EXPECT_EQ(checked.out.find('\x1B'), std::string::npos) << checked.out;
    EXPECT_NE(checked.out.find("uf S\\x1B[2JP: invalid"), std::string::npos) << checked.out;
}

// The two files are replaced together or not at all; one run at a time
// writes in a folder; no input may be one of the files the run replaces.
TEST_F(ComputeRefusals, OutputsAreCommittedTogetherByOneRunAtATime) {
    Import("INS-1", "1.0000", "100.00");
    Sale("PROD-1", "1.0000", "400.00");
    Bill("PROD-1;INS-1;1\n");

    // The working's name taken by a folder: itens.csv keeps its old bytes.
    fs::create_directories(scratch_ / "out" / "calculo-fci.xlsx");
    WriteBytes(scratch_ / "out" / "itens.csv", "last month's items");
    ProgramRun run = Run();
    EXPECT_EQ(run.status, 2) << run.out;
    EXPECT_NE(run.err.find("calculo-fci.xlsx"), std::string::npos) << run.err;
    EXPECT_EQ(ReadBytes(scratch_ / "out" / "itens.csv"), "last month's items");
    fs::remove_all(scratch_ / "out");

    // Another run holds the folder.
    PutOldOutputs();
    const int held = open((scratch_ / "out").c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
    run = Run();
    close(held);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("is in use by another run of corvella"), std::string::npos) << run.err;
    ExpectOldOutputs();

    // The bill of materials given from the output folder.
    fs::copy_file(scratch_ / "ficha.csv", scratch_ / "out" / "itens.csv",
                  fs::copy_options::overwrite_existing);
    bom_file_ = "out/itens.csv";
    run = Run();
    bom_file_ = "ficha.csv";
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("itens.csv is the output folder's itens.csv, which this run replaces"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(ReadBytes(scratch_ / "out" / "itens.csv"), ReadBytes(scratch_ / "ficha.csv"));

    // Run to the end, the two files are the new ones.
    fs::remove_all(scratch_ / "out");
    PutOldOutputs();
    run = Run();
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(ReadBytes(scratch_ / "out" / "itens.csv").find("PROD-1"), std::string::npos);
    EXPECT_EQ(ReadBytes(scratch_ / "out" / "calculo-fci.xlsx").substr(0, 2), "PK");
}

// A disk that fills while the working is written: the workbook writer's
// own complaint becomes the program's message (one JSON object a line with
// --messages json), and the old files stay.
TEST_F(ComputeRefusals, AFullDiskIsToldInTheProgramsOwnWords) {
    PutOldOutputs();
    Import("INS-1", "1.0000", "100.00");
    for (int i = 0; i < 1'000; ++i) Sale("PROD-1", "1.0000", "400.00");
    Bill("PROD-1;INS-1;1\n");
    // The scratch copy of the 1,000 invoice lines (about 150 bytes each)
    // fits; the working's sheet of them (over 300 bytes a row) does not.
    const ProgramRun run = WithFileSizeLimit(256 * 1024, [this] { return Run({"--messages", "json"}); });
    EXPECT_EQ(run.status, 2) << run.out;
    EXPECT_EQ(run.err.find("[ERROR]"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("calculo-fci.xlsx: the workbook cannot be written"), std::string::npos) << run.err;
    ExpectJsonObjectsOnly(run.err);
    ExpectOldOutputs();
}

// A SIGQUIT, as a Ctrl-C, takes the staging folder away with the run.
TEST_F(ComputeRefusals, AQuitLeavesTheOldFilesAndNoStagingFolder) {
    PutOldOutputs();
    Import("INS-1", "1.0000", "100.00");
    for (int i = 0; i < 5'000; ++i) Sale("PROD-1", "1.0000", "400.00");
    Bill("PROD-1;INS-1;1\n");
    bool interrupted = false;
    const ProgramRun run = RunCorvellaUntil(
        {"compute", "--month", "2026-10", "--company", (ExamplesDir() / "company.ini").string(), "--bom",
         (scratch_ / "ficha.csv").string(), "--nfe", notes().string(), "--output",
         (scratch_ / "out").string()},
        [this] {
            for (const auto& entry : fs::directory_iterator(scratch_ / "out"))
                if (entry.path().filename().string().starts_with(".corvella-")) return true;
            return false;
        },
        SIGQUIT, interrupted);
    if (!interrupted) GTEST_SKIP() << "the run ended before its staging folder was seen";
    EXPECT_NE(run.status, 0);
    ExpectOldOutputs();
}

// A month of more invoice lines than a sheet holds goes on in further
// sheets, which the working's reader lists in order.
TEST(CalculationWorking, InvoiceLinesGoOnInFurtherSheets) {
    ScratchDir scratch;
    auto created = CalculationWorking::Create(scratch / "calculo.xlsx", 2);
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<CalculationWorking>>(created));
    CalculationWorking& working = *std::get<std::unique_ptr<CalculationWorking>>(created);
    WorkingInvoiceLine line{"35260847318562000141550010000000011000000007",
                            "1",
                            "2026-08-14",
                            "6102",
                            "venda interestadual",
                            "P-1",
                            "P-1",
                            "UN",
                            D("1"),
                            D("400"),
                            D("0"),
                            D("400"),
                            D("1"),
                            0};
    for (int i = 0; i < 5; ++i) working.AddInvoiceLine(line);
    EXPECT_EQ(working.InvoiceSheets(), 3u);
    ASSERT_TRUE(std::holds_alternative<bool>(working.Close()));
    EXPECT_EQ(RunCorvella({"sheets", (scratch / "calculo.xlsx").string()}).out,
              "Produtos\nInsumos\nNotas\nNotas 2\nNotas 3\n");
}

}  // namespace
}  // namespace corvella::cli::testing
