// corvella compute: coefficients from NF-e invoices (compute_fixture.h), a
// bill of materials and the example company.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_runner.h"
#include "coefficient/calculation.h"
#include "coefficient/law.h"
#include "compute_fixture.h"
#include "input/archive/zip_archive.h"
#include "input/nfe/nfe_reader.h"
#include "input/workbook/workbook_reader.h"
#include "output/table_workbook.h"
#include "zip_writer.h"

namespace corvella::cli::testing {
namespace {

// Imports of one unit at 1,500.00 and four at 750.00: 900.00 a unit;
// interstate sales at 2,850.00 and 3,225.50: 3,037.75 a unit; 1.9 units
// of the input per product: 1,710.00 and CI 56.29 %, origin 3. The month
// before (September) and an earlier one (July) do not count.
TEST_F(Compute, WorkedExampleOfAnImportedInput) {
    // The unit cost is total value over total quantity: 4,500.00 for 5 units gives 900.00. A plain
    // mean of the two unit prices would give 1,125.00 instead.
    Import("INS-1", "1.0000", "1500.00");
    Import("INS-1", "4.0000", "3000.00");
    // If the July import were taken in, the unit cost would be 14,499.00 / 6 = 2,416.50, so a slip
    // in the choice of month cannot pass unnoticed.
    Import("INS-1", "1.0000", "9999.00", "2026-07-30");
    Sale("PROD-1", "1.0000", "2850.00");
    Sale("PROD-1", "1.0000", "3225.50");
    Sale("PROD-1", "1.0000", "1.00", "2026-09-02");
    Bill("PROD-1;INS-1;1,9\n");
    fs::create_directories(scratch_ / "out");
    WriteBytes(scratch_ / "out" / "FCI.txt", "an FCI file of last month");  // not this run's to replace
    const ProgramRun run = Run();
    ASSERT_EQ(run.status, 0) << run.err << run.out;
    EXPECT_EQ(ReadBytes(scratch_ / "out" / "FCI.txt"), "an FCI file of last month");
    // The literal is split after \xA7 because a hex escape takes in as many hex digits as follow,
    // and the "a" of the word is one.
    EXPECT_EQ(ItemLine("PROD-1"),
              "Pe\xC3\xA7"
              "a PROD-1;84073490;PROD-1;7891234010018;UN;3037,75;1710,00;56,29")
        << ReadBytes(scratch_ / "out" / "itens.csv") << run.out;
    EXPECT_NE(run.out.find("band 40-70, origin 3"), std::string::npos) << run.out;
    // The working: its three sheets, the product with its exact coefficient,
    // every invoice line read into the sums (three imports, three sales).
    const fs::path working = scratch_ / "out" / "calculo-fci.xlsx";
    EXPECT_EQ(RunCorvella({"sheets", working.string()}).out, "Produtos\nInsumos\nNotas\n");
    auto zip = ZipArchive::Open(working, WorkbookZipRules());
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<ZipArchive>>(zip));
    // Read hands over the member in pieces, which are joined here. Its result is dropped: a failed
    // read leaves the text empty or short, and the searches below then fail.
    const auto member = [&](const std::string& name) {
        std::string bytes;
        (void)std::get<std::unique_ptr<ZipArchive>>(zip)->Read(
            name, [&](std::string_view piece) -> OrFailure<bool> {
                bytes += piece;
                return true;
            });
        return bytes;
    };
    // The search text has no closing tag, so it matches the start of a longer number. The sheet
    // keeps more digits than the 56,29 of itens.csv.
    EXPECT_NE(member("xl/worksheets/sheet1.xml").find("<v>56.291663"), std::string::npos);
    const std::string invoice_lines = member("xl/worksheets/sheet3.xml");
    std::size_t rows = 0;
    // The step past each match is needed, since find would otherwise return the same row for ever.
    // The space in "<row " keeps longer tag names out of the count.
    for (std::size_t at = 0; (at = invoice_lines.find("<row ", at)) != std::string::npos; ++at) ++rows;
    // The six include the July import and the September sale: the sheet lists them although they
    // do not enter the averages.
    EXPECT_EQ(rows, 7u);  // the header and six lines
    // generate takes the file as it is.
    const ProgramRun generated =
        RunCorvella({"generate", (scratch_ / "out" / "itens.csv").string(), "--company",
                     (ExamplesDir() / "company.ini").string(), "--input",
                     (ExamplesDir() / "reference").string(), "--output", (scratch_ / "fci").string()});
    EXPECT_EQ(generated.status, 0) << generated.err;
    // The three figures must arrive as compute wrote them, to the cent and with the decimal comma.
    EXPECT_NE(ReadBytes(scratch_ / "fci" / "FCI.txt").find("|3037,75|1710,00|56,29|"), std::string::npos);
}

// A supplier's invoice of 1,200.00 (vProd 1,000.00 + IPI 200.00) with ICMS
// 40.00 for 100 pieces counts 960.00 less what the origin leaves out: 4.80
// a piece for origin 3, 9.60 for origin 8, nothing for origin 5.
TEST_F(Compute, WorkedExampleOfADomesticInputByItsOrigin) {
    // Both the IPI and the ICMS come off: 1,200.00 - 200.00 - 40.00 = 960.00, or 9.60 a piece.
    // Origin 8 counts all of it, origin 3 half and origin 5 none.
    for (const auto& [origin, imported] :
         {std::pair{3, "4,80"}, std::pair{8, "9,60"}, std::pair{5, "0,00"}}) {
        SCOPED_TRACE(origin);
        // The invoices of the origin before must go, or their purchases would be averaged with
        // this round's and blur the share under test.
        fs::remove_all(notes());
        Add(I(kSupplier, kCompany, "2026-08-03",
              {L("SUP-9", "5101", "100.0000", "1000.00", "40.00", "200.00", origin)}, 1));
        Sale("PROD-2", "2.0000", "200.00");
        Bill("PROD-2;INS-2;1\n");
        // The supplier's number may be written with punctuation, as here, or as bare digits, as in
        // the factor case further down. The last field, the factor, is empty and works as one: 100
        // pieces stay 100 units.
        Links("INS-2;11.222.333/0001-81;SUP-9;\n");
        const ProgramRun run = Run();
        ASSERT_EQ(run.status, 0) << run.err;
        // The 100,00 is the sale of 200.00 for 2 units. The semicolons on both sides make the
        // search match whole fields, so that 4,80 is not found inside 14,80.
        EXPECT_NE(ItemLine("PROD-2").find(";100,00;" + std::string(imported) + ";"), std::string::npos)
            << ItemLine("PROD-2");
    }
}

// Which invoices count, and the fallbacks of the month: each case a folder
// of invoices and the product's line (or the run's refusal).
TEST_F(Compute, InvoicesThatCountAndTheMonthsFallbacks) {
    // Each case only writes its own files; the loop at the end clears the folders, writes the
    // bill, runs the program and compares. A new case therefore needs an entry here and no code of
    // its own.
    struct Case {
        const char* name;
        std::function<void(Compute&)> invoices;
        std::string expected;  // in PROD-1's line, or in stderr when the status is not 0
        int status = 0;
        std::string summary = "";  // in the summary, when given
    };
    // With one INS-1 in each PROD-1, this import makes the imported value 100,00, so a sale at
    // 400.00 gives 25,00 %.
    const auto base_import = [](Compute& c) { c.Import("INS-1", "1.0000", "100.00"); };
    const std::vector<Case> cases = {
        {"a cancelled sale is left out",
         [&](Compute& c) {
             base_import(c);
             c.Sale("PROD-1", "1.0000", "400.00");
             // The closing 90 is the number that the cancellation below is built with, and it ties
             // the two documents together. Were this sale counted, the average would be (400 +
             // 9,000) / 2 = 4,700.00.
             c.Add(I(kCompany, kSupplier, "2026-08-21", {L("PROD-1", "6102", "1.0000", "9000.00")}, 2, 1, 1,
                     "100", 90));
             WriteBytes(c.notes() / "cancelamento.xml", CancellationXml(90));
         },
         ";400,00;100,00;25,00"},
        {"a test-environment sale, a return and an unauthorised one are left out",
         [&](Compute& c) {
             base_import(c);
             c.Sale("PROD-1", "1.0000", "400.00");
             // These three sales each differ from an ordinary one in a late argument: the second
             // 2, the 4 and the "301", in the order of the case's name. A single one let through
             // would lift the average far above 400.00.
             c.Add(I(kCompany, kSupplier, "2026-08-21", {L("PROD-1", "6102", "1.0000", "9000.00")}, 2, 2));
             c.Add(I(kCompany, kSupplier, "2026-08-22", {L("PROD-1", "6102", "1.0000", "9000.00")}, 2, 1, 4));
             c.Add(I(kCompany, kSupplier, "2026-08-23", {L("PROD-1", "6102", "1.0000", "9000.00")}, 2, 1, 1,
                     "301"));
         },
         ";400,00;100,00;25,00"},
        {"an invoice between two other companies is left out, and counted apart",
         [&](Compute& c) {
             base_import(c);
             c.Sale("PROD-1", "1.0000", "400.00");
             // The line carries the company's own product code, so the invoice has to be left out
             // by its parties and not by its product. The two invoices used are the import and the
             // sale at 400.00.
             c.Add(
                 I(kSupplier, "33444555000172", "2026-08-21", {L("PROD-1", "6102", "1.0000", "9000.00")}, 2));
         },
         ";400,00;100,00;25,00", 0,
         "invoices used: 2; left out: 0 cancelled, 0 not authorised, 0 from the test "
         "environment, 0 returns, 0 adjustments, 0 repeated, 1 of other companies"},
        {"the same key twice counts once",
         [&](Compute& c) {
             base_import(c);
             c.Add(I(kCompany, kSupplier, "2026-08-21", {L("PROD-1", "6102", "1.0000", "400.00")}, 2, 1, 1,
                     "100", 70));
             c.Add(I(kCompany, kSupplier, "2026-08-21", {L("PROD-1", "6102", "1.0000", "400.00")}, 2, 1, 1,
                     "100", 70));
             // A second sale at another price makes a repeat visible: counted once, the average is
             // (400 + 200) / 2 = 300.00; counted twice, it would be 333.33. With equal prices both
             // would look the same.
             c.Sale("PROD-1", "1.0000", "200.00");
         },
         ";300,00;100,00;33,33"},
        {"no interstate sale in the month: its internal sales",
         [&](Compute& c) {
             base_import(c);
             c.Sale("PROD-1", "1.0000", "250.00", "2026-08-10", "5102", 1);
             // An interstate sale of an earlier month must not win over the month's internal ones.
             // Taken from June, the output value would be 999,00 and not 250,00.
             c.Sale("PROD-1", "1.0000", "999.00", "2026-06-10");
         },
         ";250,00;100,00;40,00"},
        {"no sale in the month: the latest earlier month",
         [&](Compute& c) {
             base_import(c);
             c.Sale("PROD-1", "1.0000", "500.00", "2026-06-10");
             // Only the latest earlier month is used, not all the past: with May joined to June
             // the average would be 350.00 and not 500.00.
             c.Sale("PROD-1", "1.0000", "200.00", "2026-05-10");
         },
         ";500,00;100,00;20,00"},
        {"never sold: its price and description from --prices",
         [&](Compute& c) {
             base_import(c);
             // The list is read in the Portuguese manner, so 1.250,00 is one thousand two hundred
             // and fifty, and the points in the NCM are dropped on output. The list has no column
             // for the field after the product code, which stays empty in the line.
             WriteBytes(c.scratch_ / "precos.csv",
                        "produto;preco;descricao;ncm;unidade\nPROD-1;1.250,00;Bomba nova;8413.70.10;UN\n");
         },
         "Bomba nova;84137010;PROD-1;;UN;1250,00;100,00;8,00"},
        {"never sold, and the price list does not describe it: named",
         [&](Compute& c) {
             base_import(c);
             WriteBytes(c.scratch_ / "precos.csv", "produto;preco\nPROD-1;1.250,00\n");
         },
         "product PROD-1: no invoice of the company's describes it", 1},
        {"a supplier's units made the bill's by the factor",
         [&](Compute& c) {
             // There is no base import here, so the cost of INS-1 comes from this purchase alone:
             // 1,000.00 / 100 pieces is 10.00 a piece, and ten pieces to the unit make 100.00.
             c.Add(I(kSupplier, kCompany, "2026-08-03",
                     {L("SUP-7", "5101", "100.0000", "1000.00", "0.00", "0.00", 1, "", "PC")}, 1));
             c.Links("INS-1;11222333000181;SUP-7;10\n");  // ten pieces make one unit of the bill
             c.Sale("PROD-1", "1.0000", "400.00");
         },
         ";400,00;100,00;25,00"},
        {"no purchase in the month: the latest earlier one",
         [&](Compute& c) {
             // Purchases fall back to an earlier month as sales do: 300.00 / 2 = 150.00 a unit
             // from May, which is 25 % of 600.00.
             c.Import("INS-1", "2.0000", "300.00", "2026-05-05");
             c.Sale("PROD-1", "1.0000", "600.00");
         },
         ";600,00;150,00;25,00"},
        {"an input never bought is named", [&](Compute& c) { c.Sale("PROD-1", "1.0000", "600.00"); },
         "product PROD-1: the input INS-1 has no purchase or import in or before the month", 1},
        {"a sale in two units is refused",
         [&](Compute& c) {
             base_import(c);
             c.Sale("PROD-1", "1.0000", "600.00");
             // Both sales have the same price and differ only in the unit. An average over pieces
             // and boxes would mean nothing, so the whole run is refused.
             c.Add(I(kCompany, kSupplier, "2026-08-21",
                     {L("PROD-1", "6102", "1.0000", "600.00", "0.00", "0.00", 0, "", "CX")}, 2));
         },
         "the product PROD-1 is sold in two units (UN and CX)", 2},
        {"a damaged invoice is refused, naming its file",
         [&](Compute& c) {
             base_import(c);
             c.Sale("PROD-1", "1.0000", "600.00");
             // The other invoices would be enough for a result, yet one unreadable file stops the
             // run: leaving it out silently could change the averages.
             WriteBytes(c.notes() / "quebrada.xml", "<nfeProc><NFe><infNFe Id=\"NFe1\">");
         },
         "quebrada.xml", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture, so what the case before wrote is removed first. Otherwise a
        // price list or an old itens.csv could decide a later case. These calls accept paths that
        // do not exist, which matters because not every case writes each file.
        fs::remove_all(notes());
        fs::remove_all(scratch_ / "out");
        fs::remove(scratch_ / "precos.csv");
        fs::remove(scratch_ / "insumos.csv");
        c.invoices(*this);
        // The bill is the same for every case, with one INS-1 in each PROD-1, so the imported
        // value in an expected line is simply the unit cost of INS-1.
        Bill("PROD-1;INS-1;1\n");
        const ProgramRun run = Run();
        EXPECT_EQ(run.status, c.status) << run.err << run.out;
        if (!c.summary.empty()) {
            EXPECT_NE(run.out.find(c.summary), std::string::npos) << run.out;
        }
        if (c.status == 0) {
            EXPECT_NE(ItemLine("PROD-1").find(c.expected), std::string::npos) << ItemLine("PROD-1");
        } else {
            EXPECT_NE(run.err.find(c.expected), std::string::npos) << run.err;
        }
        // Status 2 refuses the whole run and must leave no items file. Status 1 names products
        // that could not be computed, and there the file is not checked.
        if (c.status == 2) {
            EXPECT_FALSE(fs::exists(scratch_ / "out" / "itens.csv"));
        }
    }
}

// Invoices in a ZIP archive count as in a folder; a damaged member is an
// error naming the archive and the member, with nothing written.
TEST_F(Compute, InvoicesInAZipArchive) {
    Import("INS-1", "1.0000", "100.00");
    Sale("PROD-1", "1.0000", "400.00");
    Bill("PROD-1;INS-1;1\n");
    // The text file shows that a member which is no invoice does not stop the run, and the prefix
    // puts the invoices in folders inside the archive.
    ZipTheNotes("2026/08/", {{"leia-me.txt", "not an invoice"}});
    ProgramRun run = Run();
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(ItemLine("PROD-1").find(";400,00;100,00;25,00"), std::string::npos) << ItemLine("PROD-1");

    // The first member's bytes damaged where they are stored: its checksum fails.
    fs::remove_all(scratch_ / "out");
    std::string zip = ReadBytes(notes() / "notas.zip");
    // A ZIP local header has 30 fixed bytes followed by the name, so offset 60 falls in the stored
    // data while the name and any extra field take no more than 30 bytes. The XOR with a value
    // other than zero always changes the byte.
    zip[60] = static_cast<char>(zip[60] ^ 0x55);
    WriteBytes(notes() / "notas.zip", zip);
    run = Run();
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("notas.zip: 2026/08/"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(scratch_ / "out" / "itens.csv"));
}

// An archive of a year's invoices holds far more members than a workbook
// may (70,000 here); one that inflates far past its size is a ZIP bomb,
// refused with nothing written.
TEST_F(Compute, ArchivesOfManyInvoicesAndZipBombs) {
    Import("INS-1", "1.0000", "100.00");
    Sale("PROD-1", "1.0000", "400.00");
    Bill("PROD-1;INS-1;1\n");
    std::vector<std::pair<std::string, std::string>> others;
    // With the two invoices these make 70,000 members, which is also past 65,535, the largest
    // count that the plain ZIP end record can hold. They are valid XML but no invoices, so they
    // are counted apart.
    for (int i = 0; i < 69'998; ++i) others.emplace_back("outros/" + std::to_string(i) + ".xml", "<resNFe/>");
    auto members = ZipTheNotes("", std::move(others));
    ProgramRun run = Run();
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(ItemLine("PROD-1").find(";400,00;100,00;25,00"), std::string::npos) << ItemLine("PROD-1");
    EXPECT_NE(run.out.find("Documents read: 70000; invoices used: 2"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("69998 other XML"), std::string::npos) << run.out;

    // The first run left an itens.csv here, which would make the last check of this test fail
    // whatever the second run did.
    fs::remove_all(scratch_ / "out");
    members.resize(2);
    // Each member holds 15 MiB of spaces, 90 MiB over the six. A run of one repeated character
    // deflates to a tiny part of its size, which gives the archive its extreme ratio.
    for (int i = 0; i < 6; ++i)
        members.emplace_back("bomba-" + std::to_string(i) + ".xml",
                             "<a>" + std::string(15u << 20, ' ') + "</a>");
    WriteZip(notes() / "notas.zip", members);
    run = Run();
    EXPECT_EQ(run.status, 2);
    // The number after "bomba-" is left open, so the test does not fix which of the six members
    // sets off the refusal.
    EXPECT_NE(run.err.find("notas.zip: bomba-"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("possible ZIP bomb"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(scratch_ / "out" / "itens.csv"));
}

// A sub-assembly made in-house brings its own inputs; a bill that goes
// round is refused, naming the cycle.
TEST_F(Compute, SubAssembliesAreExpandedAndCyclesRefused) {
    Import("INS-1", "1.0000", "10.00");
    Import("INS-2", "1.0000", "20.00");
    Sale("PROD-1", "1.0000", "200.00");
    Bill("PROD-1;SUB-1;2\nPROD-1;INS-2;1\nSUB-1;INS-1;3\n");  // 2 x 3 x 10 + 20 = 80
    ProgramRun run = Run();
    // One product that cannot be computed does not hold back the others: PROD-1 is still written,
    // and status 1 reports that the result is not complete.
    EXPECT_EQ(run.status, 1) << run.err;  // SUB-1 is a product of the bill, never sold
    EXPECT_NE(ItemLine("PROD-1").find(";200,00;80,00;40,00"), std::string::npos) << ItemLine("PROD-1");
    EXPECT_NE(run.err.find("product SUB-1: no sale"), std::string::npos) << run.err;

    // The invoices stay as they were, so the refusal comes from the bill alone. The loop runs
    // through three products, which a check for a product that directly contains itself would not
    // find.
    Bill("PROD-1;SUB-1;2\nSUB-1;SUB-2;1\nSUB-2;PROD-1;1\n");
    run = Run();
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("goes round: PROD-1 -> SUB-1 -> SUB-2 -> PROD-1"), std::string::npos) << run.err;
}

// The example's invoices and bill of materials give the example's items:
// computed, then generated, they make the example's FCI file byte for byte.
TEST(ComputeExample, InvoicesGiveTheExampleFciFile) {
    // This test takes its invoices, bill and links from the examples folder, so it needs only a
    // place to write and not the Compute fixture.
    ScratchDir scratch;
    const fs::path examples = ExamplesDir();
    const ProgramRun computed = RunCorvella(
        {"compute", "--month", "2026-10", "--company", (examples / "company.ini").string(), "--bom",
         (examples / "compute" / "ficha-tecnica.csv").string(), "--nfe",
         (examples / "compute" / "notas").string(), "--inputs",
         (examples / "compute" / "insumos.csv").string(), "--output", (scratch / "calculo").string()});
    // The steps are chained: generate reads the file that compute has just written, so the test
    // stops here when there is none.
    ASSERT_EQ(computed.status, 0) << computed.err;
    const ProgramRun generated =
        RunCorvella({"generate", (scratch / "calculo" / "itens.csv").string(), "--company",
                     (examples / "company.ini").string(), "--input", (examples / "reference").string(),
                     "--output", (scratch / "fci").string()});
    ASSERT_EQ(generated.status, 0) << generated.err;
    // The comparison is of bytes, so a change in encoding, line ends or record order fails as
    // surely as a wrong figure.
    EXPECT_EQ(ReadBytes(scratch / "fci" / "FCI.txt"), ReadBytes(FixturesDir() / "example-FCI.txt"));
}

// Documents a stranger can shape: each is read as what it is or refused
// with the reason, within the reader's bounds; no entity is ever expanded.
TEST(NfeReader, CraftedDocumentsAreReadOrRefusedWithTheirReason) {
    // Most cases below are this document with one thing changed by a text search. If the fixture's
    // XML changes and a searched text is no longer there, replace and insert throw for the
    // position npos, so a case cannot quietly test the wrong thing.
    const std::string sale =
        NfeXml(I(kCompany, kSupplier, "2026-08-14", {L("P-1", "6102", "1.0000", "10.00")}, 2), 1);
    std::string many_lines = sale;
    std::string line =
        sale.substr(sale.find("      <det "), sale.find("    </infNFe>") - sale.find("      <det "));
    // The document already has one line, so 990 copies make 991, one past the limit.
    for (int i = 0; i < 990; ++i) many_lines.insert(many_lines.find("    </infNFe>"), line);
    std::string many_elements = sale;
    // The 4 is the length of "<a/>". The filling stops less than one element short of the size
    // limit and never passes it, so this document must be refused for its number of elements and
    // not for its size.
    std::string empty_elements;
    while (empty_elements.size() + sale.size() + 4 <= kNfeDocumentBytes) empty_elements += "<a/>";
    many_elements.insert(many_elements.find("<Signature"), empty_elements);
    const std::string prefixed = [&] {
        std::string xml = sale;
        // The prefix goes after "<" in an opening tag and after "</" in a closing one, so <det
        // becomes <n:det and </det> becomes </n:det>. The XML declaration is skipped because its
        // "<?" starts no element.
        for (std::size_t at = 0; (at = xml.find('<', at)) != std::string::npos; ++at) {
            if (xml[at + 1] == '?') continue;
            xml.insert(at + (xml[at + 1] == '/' ? 2 : 1), "n:");
        }
        // The first declaration is the one rewritten, and it binds the prefix n for the elements
        // inside. Without it the prefixed names would be bound to no namespace.
        const std::size_t root = xml.find("xmlns=");
        return xml.replace(root, 6, "xmlns:n=");
    }();
    struct Case {
        const char* name;
        std::string xml;
        std::string failure;  // empty: read as an invoice of one line
    };
    // Both entity cases expect the refusal at the document type declaration itself, before any
    // reference to an entity is reached. The expected texts are fragments, so the line number and
    // the rest of a message may vary.
    const std::vector<Case> cases = {
        {"an invoice", sale, ""},
        {"its elements with a namespace prefix", prefixed, ""},
        {"a byte order mark first", "ï»¿" + sale, ""},
        {"entities declared to expand a billion times",
         "<?xml version=\"1.0\"?><!DOCTYPE n [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b "
         "\"&a;&a;&a;&a;&a;&a;&a;&a;\">"
         "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]><nfeProc>&c;</nfeProc>",
         "document type declaration"},
        {"an external entity",
         "<?xml version=\"1.0\"?><!DOCTYPE n [<!ENTITY x SYSTEM "
         "\"file:///etc/passwd\">]><nfeProc>&x;</nfeProc>",
         "document type declaration"},
        {"cut short", sale.substr(0, sale.size() / 2), "damaged XML at line"},
        {"a description that is not UTF-8",
         std::string(sale).replace(sale.find("Pe&#231;a"), 9,
                                   "Pe\xE7"
                                   "a"),
         "xProd: the text is not UTF-8"},
        {"a quantity that is not a number", std::string(sale).replace(sale.find("1.0000"), 6, "1,0000"),
         "qCom \"1,0000\" is not a number"},
        {"991 lines", many_lines, "more than 990 item lines"},
        {"a description past the field limit",
         std::string(sale).replace(sale.find("Pe&#231;a"), 9, std::string(2000, 'x')),
         "xProd: a text longer"},
        {"16 MB of empty elements", many_elements, "too many elements for an NF-e"},
        {"no element at all", "<?xml version=\"1.0\"?>", "damaged XML"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The size limit must not be what refuses a case, or the rule that the case is meant for
        // would go untested.
        ASSERT_LE(c.xml.size(), kNfeDocumentBytes);
        const auto read = ReadNfe(c.xml);
        if (c.failure.empty()) {
            // The message after the assertion is evaluated only when it fails, so taking the
            // Failure out there cannot throw on a good document.
            ASSERT_TRUE(std::holds_alternative<NfeDocument>(read)) << std::get<Failure>(read).message;
            // The result is nested: either a Failure or an NfeDocument, which is itself one of
            // several kinds. Reading it as an Nfe throws if the document was taken for another
            // kind.
            const Nfe& nfe = std::get<Nfe>(std::get<NfeDocument>(read));
            EXPECT_EQ(nfe.key, Key(1));
            EXPECT_TRUE(nfe.authorised);
            ASSERT_EQ(nfe.lines.size(), 1u);
            // The source writes the ç as the character reference &#231;, which must come out as
            // its two UTF-8 bytes. Numeric references are still decoded although declared entities
            // are refused.
            EXPECT_EQ(nfe.lines[0].description,
                      "Pe\xC3\xA7"
                      "a P-1");
            EXPECT_EQ(nfe.lines[0].values.product, D("10.00"));
        } else {
            ASSERT_TRUE(std::holds_alternative<Failure>(read));
            EXPECT_NE(std::get<Failure>(read).message.find(c.failure), std::string::npos)
                << std::get<Failure>(read).message;
        }
    }
}

// The band follows the exact coefficient; the file's two decimals are
// rounded half up.
TEST(CoefficientLaw, BandEdgesAndRounding) {
    struct Case {
        const char* exact;
        const char* in_file;
        cycle::Band band;
        // True where the band of the rounded figure differs from the band of the exact one. 40.004
        // is written 40.00, which alone would read as up to 40, yet its band is the one above.
        bool moves;
    };
    // The upper edges belong to the lower band: 40.00 and 70.00 stay below, while 70.005 is above
    // 70 before and after rounding to 70.01.
    for (const Case& c : {Case{"40.00", "40.00", cycle::Band::UpTo40, false},
                          Case{"40.004", "40.00", cycle::Band::Above40UpTo70, true},
                          Case{"70.00", "70.00", cycle::Band::Above40UpTo70, false},
                          Case{"70.005", "70.01", cycle::Band::Above70, false},
                          Case{"70.01", "70.01", cycle::Band::Above70, false},
                          Case{"39.995", "40.00", cycle::Band::UpTo40, false}}) {
        SCOPED_TRACE(c.exact);
        const Decimal exact = D(c.exact);
        EXPECT_EQ(coefficient::FileCoefficient(exact).Text(2, '.'), c.in_file);
        EXPECT_EQ(coefficient::BandOfExact(exact), c.band);
        EXPECT_EQ(coefficient::BandOfExact(coefficient::FileCoefficient(exact)) != c.band, c.moves);
    }
    // The imported value comes first here and the output value second, the reverse of
    // CoefficientAgrees below; swapping them would give about 177.65.
    EXPECT_EQ(coefficient::ImportContent(D("1710"), D("3037.75"))->Text(8, '.'), "56.29166324");
    EXPECT_EQ(coefficient::ImportedShareOfOrigin(3), D("0.5"));
    // Origin 9 gives no value at all, which a caller can tell apart from a share of zero.
    EXPECT_EQ(coefficient::ImportedShareOfOrigin(9), std::nullopt);
}

// One rule for a coefficient and the two values beside it, each written
// with two decimals: within a cent of their quotient, or given by values
// that round to them (compute writes the coefficient of the exact values).
TEST(CoefficientLaw, ACoefficientAgreesWithItsRoundedValues) {
    struct Case {
        const char *output, *imported, *coefficient;
        bool agrees;
    };
    // A written 0.13 may stand for 0.125 up to 0.135, and 0.06 for 0.055 up to 0.065. Their
    // quotients run from about 40.74 to 52.00, so 48.00 and 52.00 agree while 40.00 and 52.10 do
    // not. For 1710.00 of 3037.75 rounding hardly matters: the quotient is 56.2917, so 56.30 is
    // within a cent and 56.31 is not.
    for (const Case& c :
         {Case{"3037.75", "1710.00", "56.29", true}, Case{"3037.75", "1710.00", "56.30", true},
          Case{"3037.75", "1710.00", "56.31", false},
          // 0.06 of 0.125 is 48 %; the file shows 0.13, whose quotient is 46.15
          Case{"0.13", "0.06", "48.00", true}, Case{"0.13", "0.06", "52.00", true},
          Case{"0.13", "0.06", "52.10", false}, Case{"0.13", "0.06", "40.00", false},
          Case{"0.01", "0.01", "100.00", true}, Case{"0.01", "0.02", "300.00", true},
          Case{"100.00", "0.00", "0.00", true}, Case{"100.00", "0.00", "0.01", true},
          Case{"100.00", "0.00", "0.02", false}}) {
        SCOPED_TRACE(std::string(c.output) + " " + c.imported + " " + c.coefficient);
        EXPECT_EQ(coefficient::CoefficientAgrees(D(c.output), D(c.imported), D(c.coefficient)), c.agrees);
    }
}

// compute's own items file passes generate's check of its coefficients,
// whatever the rounding of the values did.
TEST_F(Compute, GenerateAgreesWithComputesCoefficients) {
    Import("INS-1", "1.0000", "0.06");
    Sale("PROD-1", "8.0000", "1.00");  // 0.125 a unit, written 0,13
    Bill("PROD-1;INS-1;1\n");
    const ProgramRun run = Run();
    ASSERT_EQ(run.status, 0) << run.err;
    // The coefficient comes from the exact values, 0.06 / 0.125 = 48 %, and not from the written
    // ones, whose quotient is about 46.15 %.
    EXPECT_NE(ItemLine("PROD-1").find(";0,13;0,06;48,00"), std::string::npos) << ItemLine("PROD-1");
    const ProgramRun generated = RunCorvella({"generate", (scratch_ / "out" / "itens.csv").string(),
                                              "--company", (ExamplesDir() / "company.ini").string(),
                                              "--input", (ExamplesDir() / "reference").string(), "--output",
                                              (scratch_ / "fci").string(), "--strict"});
    EXPECT_EQ(generated.status, 0) << generated.err;
    // The text is checked besides the status, so a message about the coefficient fails the test
    // even if the run ends with 0.
    EXPECT_EQ(generated.err.find("disagrees"), std::string::npos) << generated.err;
}

// Amounts and coefficients near a band edge depend on these rules: sums without binary error,
// quotients rounded at the eighth decimal, and no value where a result or an input cannot be held
// exactly or read plainly.
TEST(CoefficientLaw, DecimalsAreExact) {
    EXPECT_EQ((D("0.1") + D("0.2")), D("0.3"));
    EXPECT_EQ(D("2850.00").DividedBy(D("3"))->Text(8, '.'), "950.00000000");
    EXPECT_EQ(D("1").DividedBy(D("3"))->Text(8, '.'), "0.33333333");
    EXPECT_EQ(D("2").DividedBy(D("3"))->Text(8, '.'), "0.66666667");
    EXPECT_EQ(D("90000000000").Times(D("90000000000")), std::nullopt);  // past 64 bits: refused, not wrapped
    // A default Decimal is zero, and dividing by it gives no value rather than an error or a huge
    // number.
    EXPECT_EQ(D("1").DividedBy(Decimal()), std::nullopt);
    EXPECT_EQ(Decimal::Parse("1e3"), std::nullopt);
    // Nine decimals are refused and not rounded, so a parsed number is never silently different
    // from its text.
    EXPECT_EQ(Decimal::Parse("0.123456789"), std::nullopt);
    EXPECT_EQ(Decimal::ParsePortuguese("1.234,5"), D("1234.5"));
}

}  // namespace
}  // namespace corvella::cli::testing
