// corvella generate on each text format a spreadsheet program saves a sheet
// as (written by LibreOffice from the example items, fixtures/text-formats/):
// those that hold the table exactly give the example's FCI file; the others
// are refused with the advice to save the sheet otherwise.
#include <gtest/gtest.h>

#include <string>

#include "cli_runner.h"

namespace corvella::cli::testing {
namespace {

namespace fs = std::filesystem;

TEST(TextFormats, EachIsReadExactlyOrRefusedWithAdvice) {
    struct Case {
        const char* file;
        int status;
        const char* refusal;  // nullptr: the example's FCI file
    };
    const Case cases[] = {
        {"unicode-text.txt", 0, nullptr},  // UTF-16 with tabs: Excel's "Unicode text"
        {"windows-1252.csv", 0, nullptr},
        {"cp850.csv", 0, nullptr},  // Excel's "CSV (MS-DOS)"
        {"items.slk", 2, "is a SYLK (.slk) file, which cannot hold the table exactly"},
        {"items.dif", 2, "is a DIF (.dif) file, which cannot hold the table exactly"},
        {"items.html", 2, "is a HTML file, which cannot hold the table exactly"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ScratchDir scratch;
        const ProgramRun run =
            RunCorvella({"generate", (FixturesDir() / "text-formats" / c.file).string(), "--company",
                         (ExamplesDir() / "company.ini").string(), "--input",
                         (ExamplesDir() / "reference").string(), "--output", (scratch / "out").string()});
        EXPECT_EQ(run.status, c.status) << run.err;
        if (c.refusal == nullptr) {
            EXPECT_EQ(ReadBytes(scratch / "out" / "FCI.txt"), ReadBytes(FixturesDir() / "example-FCI.txt"));
        } else {
            EXPECT_NE(run.err.find(c.refusal), std::string::npos) << run.err;
            EXPECT_NE(run.err.find("save the sheet in the spreadsheet program as .xlsx, .ods or CSV UTF-8"),
                      std::string::npos);
            EXPECT_FALSE(fs::exists(scratch / "out"));
        }
    }
}

// A CSV in Mac Roman (Excel for Mac's "CSV (Macintosh)") or code page 850
// is read as such, with a note; Windows-1252 needs none. Mac Roman has no
// "³": its twin in UTF-8 holds the same "?".
TEST(TextFormats, SingleByteCharsetsAreToldApartByTheirAccentedLetters) {
    struct Case {
        const char* file;
        const char* same_as;  // the UTF-8 file giving the same FCI file
        const char* note;     // nullptr: none
    };
    const Case cases[] = {
        {"mac-roman.csv", "mac-roman-as-utf8.csv", "its accented letters are Mac Roman"},
        {"cp850.csv", "../../../../examples/items.csv", "its accented letters are CP850 (MS-DOS)"},
        {"windows-1252.csv", "../../../../examples/items.csv", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        ScratchDir scratch;
        std::string fci[2];
        for (int i = 0; i < 2; ++i) {
            const fs::path out = scratch / ("out" + std::to_string(i));
            const ProgramRun run = RunCorvella(
                {"generate", (FixturesDir() / "text-formats" / (i == 0 ? c.file : c.same_as)).string(),
                 "--company", (ExamplesDir() / "company.ini").string(), "--input",
                 (ExamplesDir() / "reference").string(), "--output", out.string()});
            ASSERT_EQ(run.status, 0) << run.err;
            fci[i] = ReadBytes(out / "FCI.txt");
            if (i == 0) {
                EXPECT_EQ(run.err.find("its accented letters are") != std::string::npos, c.note != nullptr)
                    << run.err;
                if (c.note != nullptr) {
                    EXPECT_NE(run.err.find(c.note), std::string::npos) << run.err;
                }
            }
        }
        EXPECT_EQ(fci[0], fci[1]);
    }
}

// The formats known by their extension alone, and UTF-16 in either byte
// order, made here.
TEST(TextFormats, ByExtensionAndByByteOrder) {
    const std::string header = "descricao;ncm;codigo;unidade;valor_saida;valor_importado;coeficiente\n";
    const std::string row = "V\xC3\xA1lvula;84813000;V-3;UN;10,00;4,00;40,00\n";
    // UTF-8 text of Latin-1 characters as UTF-16, big-endian, with its mark.
    std::string big_endian = "\xFE\xFF";
    const std::string text = header + row;
    for (std::size_t at = 0; at < text.size(); ++at) {
        unsigned value = static_cast<unsigned char>(text[at]);
        if (value == 0xC3) value = 0x40 + static_cast<unsigned char>(text[++at]);  // U+00C0 to U+00FF
        big_endian += static_cast<char>(value >> 8);
        big_endian += static_cast<char>(value & 0xFF);
    }
    const struct {
        const char* file;
        std::string bytes;
        const char* says;  // nullptr: the item is written
    } cases[] = {
        {"items.prn", "Valvula   84813000   V-3\n", "is a formatted text (.prn) file"},
        {"items.dbf", std::string("\x03\x7A\x0C\x10", 4) + std::string(60, '\0'), "is a dBase (.dbf) file"},
        {"big-endian.txt", big_endian, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ScratchDir scratch;
        WriteBytes(scratch / c.file, c.bytes);
        const ProgramRun run = RunCorvella(
            {"generate", (scratch / c.file).string(), "--company", (ExamplesDir() / "company.ini").string(),
             "--input", (ExamplesDir() / "reference").string(), "--output", (scratch / "out").string()});
        if (c.says == nullptr) {
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_NE(ReadBytes(scratch / "out" / "FCI.txt")
                          .find("|5020|V\xC3\xA1lvula|84813000|V-3||UN|10,00|4,00|40,00|"),
                      std::string::npos);
        } else {
            EXPECT_EQ(run.status, 2);
            EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
            EXPECT_FALSE(fs::exists(scratch / "out"));
        }
    }
}

// UTF-16 that breaks off inside a character, or pairs its surrogates
// wrongly, is refused naming the byte; nothing is written.
TEST(TextFormats, DamagedUtf16IsRefused) {
    const std::string header = std::string("\xFF\xFE", 2) + std::string("d\0e\0", 4);
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"odd length", header + std::string("s", 1)},
        {"lone low surrogate", header + std::string("\x00\xDC", 2)},
        {"high surrogate at the end", header + std::string("\x00\xD8", 2)},
        {"two high surrogates", header + std::string("\x00\xD8\x00\xD8\x00\xDC", 6)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir scratch;
        WriteBytes(scratch / "items.txt", c.bytes);
        const ProgramRun run =
            RunCorvella({"generate", (scratch / "items.txt").string(), "--company",
                         (ExamplesDir() / "company.ini").string(), "--input",
                         (ExamplesDir() / "reference").string(), "--output", (scratch / "out").string()});
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find("is not well-formed UTF-16 (at byte"), std::string::npos) << run.err;
        EXPECT_FALSE(fs::exists(scratch / "out"));
    }
}

}  // namespace
}  // namespace corvella::cli::testing
