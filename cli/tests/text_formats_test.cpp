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
