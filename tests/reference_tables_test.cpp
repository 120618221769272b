// Codes looked up in the reference files of the input directory.
#include <chrono>
#include <thread>

#include "test_support.h"

namespace corvella_test {
namespace {

using ReferenceTables = LibraryTest;

// Checks the four code lookups against the files of the input directory: how an argument is cut
// down to a key, how lines and codes are read, and when a changed file takes effect. A lookup
// needs an open session, so the tests call Start() before expecting a match. A refused call and an
// unknown code both answer 0; only the text collected in messages_ tells them apart.
TEST_F(ReferenceTables, OutsideASessionShowTheGuardAndAnswerInvalid) {
    EXPECT_EQ(vCOD_CFOP("5301|"), 0);
    EXPECT_EQ(vCOD_NCM("84073490|"), 0);
    EXPECT_EQ(vCOD_PAIS("1058|"), 0);
    EXPECT_EQ(vCod_Municipio("1100205|"), 0);
    EXPECT_EQ(messages_, std::vector<std::string>(4, kNoSession));
    messages_.clear();
    Start();
    // The argument that gave 0 above is found once a session is open, so that 0 came from the
    // guard and not from the table.
    EXPECT_EQ(vCOD_NCM("84073490|"), 1);
    Finaliza_FCI();
    messages_.clear();
    EXPECT_EQ(vCOD_NCM("84073490|"), 0);
    EXPECT_EQ(messages_, std::vector<std::string>{kNoSession});
}

// The last character of the argument is dropped whatever it is, and the rest must equal a whole
// code: "5301x" looks for 5301, while "5301" looks for 530.
TEST_F(ReferenceTables, FieldSeparatorContract) {
    Start();
    struct Case {
        uint8_t (*lookup)(const char*);
        const char* argument;
        bool found;
    } cases[] = {
        {vCOD_CFOP, "5301|", true},
        {vCOD_CFOP, "5301", false},  // "530" is no data line
        {vCOD_CFOP, "5301x", true},
        {vCOD_CFOP, " 5301|", false},  // no trimming of the argument
        {vCOD_NCM, "84073490|", true},
        {vCOD_NCM, "84073490", false},
        {vCOD_NCM, "840734909", true},
        {vCOD_NCM, "8407349|", false},
        {vCOD_PAIS, "1058|", true},
        {vCOD_PAIS, "132|", true},  // " 132" trims to "132"
        {vCOD_PAIS, "132 ", true},
        {vCOD_PAIS, " 132|", false},
        {vCod_Municipio, "1100205|", true},
        {vCod_Municipio, "11002050", true},
        {vCod_Municipio, "1100205", false},
        {vCOD_CFOP, "CODI|", false},  // the header line is never compared
        {vCOD_NCM, "|", false},
        {vCOD_NCM, "", false},
        {vCOD_NCM, nullptr, false},
    };
    for (const Case& c : cases) {
        // Streaming a null const char* is undefined, so the null case is printed as NULL.
        EXPECT_EQ(c.lookup(c.argument), c.found ? 1 : 0) << "[" << (c.argument ? c.argument : "NULL") << "]";
    }
    EXPECT_TRUE(messages_.empty());
}

// The first line is skipped whatever it holds, so 5405 is not found. The literal is split after
// \x1A because the hex escape would otherwise take in the digits 7777.
TEST_F(ReferenceTables, FileFormatAsRead) {
    // CR LF and bare LF line ends, an empty data line, a code repeated,
    // lower case, no line end at the end, and character 26 ending the file.
    WriteFile(Input("cfop.res"),
              "5405;header\r\n1101;a\n\r\n1101;again\r\nabcd\r\n9999;x\x1A"
              "7777;after end\r\n");
    Start();
    EXPECT_EQ(vCOD_CFOP("1101|"), 1);
    EXPECT_EQ(vCOD_CFOP("abcd|"), 1);
    EXPECT_EQ(vCOD_CFOP("ABCD|"), 0);
    EXPECT_EQ(vCOD_CFOP("9999|"), 1);
    EXPECT_EQ(vCOD_CFOP("7777|"), 0);
    EXPECT_EQ(vCOD_CFOP("5405|"), 0);
    EXPECT_EQ(vCOD_CFOP("|"), 1) << "the empty key matches the empty data line";
    EXPECT_EQ(vCOD_CFOP("1101\r|"), 0) << "a CR before LF is part of the line end";
}

TEST_F(ReferenceTables, CarriageReturnsAreNeverPartOfACode) {
    WriteFile(Input("cfop.res"), "CODIGO\r\n510\r\r\n51\r02\n");
    Start();
    EXPECT_EQ(vCOD_CFOP("510|"), 1);
    EXPECT_EQ(vCOD_CFOP("5102|"), 1);
    EXPECT_EQ(vCOD_CFOP("510\r|"), 0);
    // These are the first four bytes of the raw last line; they would match if the code were cut
    // out before the CR is dropped.
    EXPECT_EQ(vCOD_CFOP("51\r0|"), 0);
}

TEST_F(ReferenceTables, EmptyKeyInCountryFileMatchesABlankKeyColumn) {
    Start();
    EXPECT_EQ(vCOD_PAIS("|"), 0);
    Finaliza_FCI();
    WriteFile(Input("pais.res"), "CODIGO;DESCRICAO\r\n    ;sem codigo\r\n");
    Start();
    // The four blanks trim to an empty code, which equals the empty key.
    EXPECT_EQ(vCOD_PAIS("|"), 1);
}

TEST_F(ReferenceTables, HeaderOnlyAndEmptyFilesFindNothing) {
    WriteFile(Input("ncm.res"), "CODIGO;DESCRICAO\r\n");
    WriteFile(Input("cfop.res"), "");
    Start();
    EXPECT_EQ(vCOD_NCM("84073490|"), 0);
    // With no data line even the empty key finds nothing, unlike the empty line in
    // FileFormatAsRead.
    EXPECT_EQ(vCOD_CFOP("|"), 0);
}

TEST_F(ReferenceTables, FileRewrittenBetweenTwoCallsIsReadInItsNewForm) {
    Start();
    ASSERT_EQ(vCOD_NCM("84073490|"), 1);
    // Same size, same inode: only the times tell it apart, so the rewrite
    // must fall after the file system clock's next tick.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    // Offset 18 is the first data code, after CODIGO;DESCRICAO (16) and CR LF (2).
    WriteFile(Input("ncm.res"), std::string(kFixtureNcm).replace(18, 8, "22222222"));
    EXPECT_EQ(vCOD_NCM("84073490|"), 0);
    EXPECT_EQ(vCOD_NCM("22222222|"), 1);
}

TEST_F(ReferenceTables, FileReplacedByAnotherIsReadInItsNewForm) {
    Start();
    ASSERT_EQ(vCOD_NCM("84073490|"), 1);
    WriteFile(root_ / "new-ncm.res", "CODIGO;DESCRICAO\r\n11111111;novo\r\n");
    // Both files exist until the rename, so the inodes differ and no wait for the clock is needed.
    fs::rename(root_ / "new-ncm.res", Input("ncm.res"));
    EXPECT_EQ(vCOD_NCM("84073490|"), 0);
    EXPECT_EQ(vCOD_NCM("11111111|"), 1);
}

TEST_F(ReferenceTables, RemovedOrUnreadableFileAnswersInvalidAndRecovers) {
    Start();
    ASSERT_EQ(vCOD_NCM("84073490|"), 1);
    const std::string saved = ReadFile(Input("ncm.res"));
    fs::remove(Input("ncm.res"));
    EXPECT_EQ(vCOD_NCM("84073490|"), 0);
    fs::create_directory(Input("ncm.res"));
    EXPECT_EQ(vCOD_NCM("84073490|"), 0);
    fs::remove(Input("ncm.res"));
    WriteFile(Input("ncm.res"), saved);
    // The two failures above must not be remembered once the file is back.
    EXPECT_EQ(vCOD_NCM("84073490|"), 1);
    EXPECT_TRUE(messages_.empty()) << "a lookup itself shows nothing";
}

TEST_F(ReferenceTables, NextSessionReadsTheFilesOfItsOwnInputDirectory) {
    Start();
    ASSERT_EQ(vCOD_NCM("84073490|"), 1);
    Finaliza_FCI();
    const fs::path other = root_ / "other-in";
    fs::create_directories(other);
    for (const char* name : {"cfop.res", "municipio.res", "pais.res"})
        fs::copy_file(Input(name), other / name);
    WriteFile(other / "ncm.res", "CODIGO;DESCRICAO\r\n33333333;x\r\n");
    // Inicia_FCI also returns 0 when a start check fails, so it is the match for 33333333 that
    // proves the session open.
    ASSERT_EQ(Inicia_FCI(OutputDir().c_str(), other.string().c_str()), 0);
    EXPECT_EQ(vCOD_NCM("84073490|"), 0);
    EXPECT_EQ(vCOD_NCM("33333333|"), 1);
}

}  // namespace
}  // namespace corvella_test
