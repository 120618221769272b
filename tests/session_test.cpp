// Starting a session: directory and reference-file checks, replaced output
// files, the session guard and the version.
#include "context.h"
#include "formatter.h"
#include "output_files.h"
#include "statistics_report.h"
#include "test_support.h"

namespace corvella_test {
namespace {

using SessionStart = LibraryTest;

// The paths are set by the start itself, before any record is written. erro.txt is made at this
// point only if the start has something to announce, so its absence is part of what is checked.
TEST_F(SessionStart, OpensWithoutMessagesOrFilesWhenNothingIsOld) {
    EXPECT_EQ(Inicia_FCI(OutputDir().c_str(), InputDir().c_str()), 0);
    EXPECT_TRUE(messages_.empty());
    EXPECT_TRUE(corvella::Session().Started);
    EXPECT_FALSE(fs::exists(Output("erro.txt")));
    EXPECT_EQ(corvella::Session().FciPath, OutputDir() + "/FCI.txt");
    EXPECT_EQ(corvella::Session().NcmPath, InputDir() + "/ncm.res");
}

// A start during an open session gives -1 and no message, unlike a failed check, which gives 0 and
// a message. The other folder really exists, so the refusal can only come from the session that is
// already open.
TEST_F(SessionStart, SecondStartIsRefusedSilentlyAndKeepsThePaths) {
    Start();
    const fs::path other = root_ / "other";
    fs::create_directories(other);
    EXPECT_EQ(Inicia_FCI(other.string().c_str(), InputDir().c_str()), -1);
    EXPECT_TRUE(messages_.empty());
    EXPECT_EQ(corvella::Session().FciPath, OutputDir() + "/FCI.txt");
}

// The first case passes a missing folder for both directories and still expects one message, which
// shows that the output directory is checked before the input directory. Each reference case
// removes a single file, so only that file's check can fail.
TEST_F(SessionStart, ShowsOnlyTheFirstFailedCheckAndStaysClosed) {
    const std::string missing = (root_ / "nowhere").string();
    struct Case {
        const char* name;
        std::string output, input;
        const char* removed_reference;  // removed from the input directory first
        std::string message;
    };
    const std::vector<Case> cases = {
        {"output dir", missing, missing, nullptr,
         "Erro. Diret\xF3rio de sa\xED"
         "da informado inexistente. " +
             missing + "/"},
        {"input dir", OutputDir(), missing, nullptr,
         "Erro. Diret\xF3rio de entrada informado inexistente. " + missing + "/"},
        {"cfop", OutputDir(), InputDir(), "cfop.res",
         "Erro. O arquivo de entrada CFOP.RES n\xE3o foi encontrado em " + InputDir() + "/cfop.res"},
        {"municipio", OutputDir(), InputDir(), "municipio.res",
         "Erro. O arquivo de entrada MUNICIPIO.RES n\xE3o foi encontrado em " + InputDir() +
             "/municipio.res"},
        {"ncm", OutputDir(), InputDir(), "ncm.res",
         "Erro. O arquivo de entrada NCM.RES n\xE3o foi encontrado em " + InputDir() + "/ncm.res"},
        {"pais", OutputDir(), InputDir(), "pais.res",
         "Erro. O arquivo de entrada PAIS.RES n\xE3o foi encontrado em " + InputDir() + "/pais.res"},
    };
    // An old FCI.txt is planted so that each failing start has something to lose: old output may
    // be replaced only after every check has passed.
    WriteFile(Output("FCI.txt"), "old\r\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string saved;
        if (c.removed_reference != nullptr) {
            // The contents are kept and written back at the end of the round, so the next case
            // starts with all four reference files and fails only for its own reason.
            saved = ReadFile(Input(c.removed_reference));
            fs::remove(Input(c.removed_reference));
        }
        messages_.clear();
        // The result is 0 even though the start failed, so the result alone does not tell the host
        // that no session is open. The message and the Started flag do.
        EXPECT_EQ(Inicia_FCI(c.output.c_str(), c.input.c_str()), 0);
        EXPECT_EQ(messages_, std::vector<std::string>{c.message});
        EXPECT_FALSE(corvella::Session().Started);
        EXPECT_EQ(ReadFile(Output("FCI.txt")), "old\r\n") << "old files stay untouched";
        if (c.removed_reference != nullptr) WriteFile(Input(c.removed_reference), saved);
    }
    // Once the problem is fixed, the host simply starts again.
    messages_.clear();
    Start();
}

// Folder names on Linux are UTF-8 bytes: each message is all Windows-1252,
// the name converted, while bytes that are not UTF-8 are shown as given.
TEST_F(SessionStart, MessagesShowAccentedFolderNamesInTheLibrarysEncoding) {
    struct Case {
        const char* name;
        std::string folder;  // as the host passes it, and as created on disk
        std::string shown;
    };
    // Each character is converted on its own: C3 AA becomes EA, the euro sign E2 82 AC becomes 80,
    // and two three-byte characters with no Windows-1252 equivalent become one "?" each, not one
    // per byte. In the last two cases ED is followed by a plain "d" and C3 ends the text, so
    // neither name is valid UTF-8 and its bytes pass through unchanged.
    const std::vector<Case> cases = {
        {"UTF-8 accents", "Refer\xC3\xAAncias antigas", "Refer\xEAncias antigas"},
        {"euro and dash", "pre\xC3\xA7o \xE2\x82\xAC \xE2\x80\x94 2026", "pre\xE7o \x80 \x97 2026"},
        {"beyond Windows-1252", "\xE6\xBC\xA2\xE5\xAD\x97", "??"},
        {"Windows-1252 bytes", "sa\xED" "da", "sa\xED" "da"},
        {"broken UTF-8", "sa\xC3", "sa\xC3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each name goes through three starts: the folder is missing, then it exists without
        // pais.res, then it is complete. This covers the name in a directory message, in a file
        // path message and in a start that succeeds.
        const std::string missing = (root_ / c.folder).string();
        messages_.clear();
        EXPECT_EQ(Inicia_FCI(OutputDir().c_str(), missing.c_str()), 0);
        EXPECT_EQ(messages_, std::vector<std::string>{"Erro. Diret\xF3rio de entrada informado inexistente. " +
                                                      root_.string() + "/" + c.shown + "/"});

        // A reference folder that exists under that name is read from the
        // bytes the host gave; only the message converts them.
        const fs::path folder = root_ / c.folder;
        // The folder is created from the host's original bytes. If the library opened the
        // converted name instead, the later starts would report a missing directory.
        fs::create_directories(folder);
        for (const char* file : {"cfop.res", "municipio.res", "ncm.res"})
            fs::copy_file(Input(file), folder / file, fs::copy_options::overwrite_existing);
        messages_.clear();
        EXPECT_EQ(Inicia_FCI(OutputDir().c_str(), folder.string().c_str()), 0);
        EXPECT_EQ(messages_, std::vector<std::string>{
                                 "Erro. O arquivo de entrada PAIS.RES n\xE3o foi encontrado em " +
                                 root_.string() + "/" + c.shown + "/pais.res"});
        fs::copy_file(Input("pais.res"), folder / "pais.res");
        messages_.clear();
        EXPECT_EQ(Inicia_FCI(OutputDir().c_str(), folder.string().c_str()), 0);
        EXPECT_TRUE(messages_.empty());
        EXPECT_TRUE(corvella::Session().Started);
        // The session has to end here, or the next case's first start would be refused with -1 and
        // no message.
        Finaliza_FCI();
    }
}

// Reference files are found whatever the case of their names, as on Windows;
// when several names match, the lower-case one (or else the first in byte
// order) is used and erro.txt says so.
TEST_F(SessionStart, FindsReferenceFilesWhateverTheCaseOfTheirNames) {
    // After the renames no lower-case cfop.res or ncm.res is left, so the start succeeds only if
    // the lookup ignores case. The stored path keeps the spelling found on disk.
    fs::rename(Input("cfop.res"), Input("CFOP.res"));
    fs::rename(Input("ncm.res"), Input("Ncm.RES"));
    Start();
    EXPECT_EQ(corvella::Session().CfopPath, InputDir() + "/CFOP.res");
    EXPECT_EQ(corvella::Session().NcmPath, InputDir() + "/Ncm.RES");
    EXPECT_EQ(corvella::Session().PaisPath, InputDir() + "/pais.res");
    EXPECT_FALSE(fs::exists(Output("erro.txt"))) << "one match each: nothing to say";
    Finaliza_FCI();

    // CFOP now has three spellings, among them the all-lower-case one, which wins although
    // "CFOP.res" comes first in byte order. NCM has two and neither is all lower case, so byte
    // order decides: both begin with "N", and "C" (0x43) comes before "c" (0x63).
    fs::copy_file(Input("CFOP.res"), Input("cfop.res"));
    fs::copy_file(Input("CFOP.res"), Input("Cfop.res"));
    fs::copy_file(Input("Ncm.RES"), Input("NCM.res"));
    fs::create_directory(Input("PAIS.RES"));  // a folder is no match
    // Ending the first session wrote log.txt. Left in place, it would be announced as replaced and
    // add a line to the erro.txt compared below.
    fs::remove(Output("log.txt"));
    Start();
    EXPECT_EQ(corvella::Session().CfopPath, InputDir() + "/cfop.res");
    EXPECT_EQ(corvella::Session().NcmPath, InputDir() + "/NCM.res") << "'N' sorts before 'n'";
    EXPECT_EQ(corvella::Session().PaisPath, InputDir() + "/pais.res");
    const std::string same_name =
        " existe com mais de um nome, que diferem s\xF3 em mai\xFAsculas e min\xFAsculas: foi usado ";
    // Only names with several matching files get a line. The folder PAIS.RES does not count as a
    // match, so nothing is said about PAIS. The names not used are listed in byte order,
    // "CFOP.res" before "Cfop.res".
    EXPECT_EQ(ReadLines(Output("erro.txt")),
              (std::vector<std::string>{"", "", "\tObserva\xE7\xE3o do Registro:",
                                        "\t  \tO arquivo de entrada CFOP.RES" + same_name +
                                            "cfop.res (outros: CFOP.res, Cfop.res).",
                                        "\t  \tO arquivo de entrada NCM.RES" + same_name +
                                            "NCM.res (outros: Ncm.RES)."}));
}

TEST_F(SessionStart, ReplacesOldOutputFilesAndAnnouncesThemAtTheTopOfTheErrorFile) {
    WriteFile(Output("FCI.txt"), "old fci\r\n");
    WriteFile(Output("erro.txt"), "old errors\r\n");
    WriteFile(Output("log.txt"), "old log\r\n");
    Start();
    // The start removes the old files but does not create new ones in their place: FCI.txt waits
    // for a record and log.txt for the end of the session.
    EXPECT_FALSE(fs::exists(Output("FCI.txt")));
    EXPECT_FALSE(fs::exists(Output("log.txt")));
    // The old erro.txt is replaced too: its line "old errors" is gone and the notices open the new
    // file, under one heading and in the fixed order FCI, ERRO, LOG.
    EXPECT_EQ(ReadLines(Output("erro.txt")),
              (std::vector<std::string>{"", "", "\tObserva\xE7\xE3o do Registro:",
                                        "\t  \tO arquivo de FCI previamente existente foi substitu\xED"
                                        "do pelo novo arquivo gerado.",
                                        "\t  \tO arquivo de ERRO previamente existente foi substitu\xED"
                                        "do pelo novo arquivo gerado.",
                                        "\t  \tO arquivo de LOG previamente existente foi substitu\xED"
                                        "do pelo novo arquivo gerado."}));
}

TEST_F(SessionStart, AnnouncesOnlyTheFilesThatExisted) {
    WriteFile(Output("log.txt"), "old log\r\n");
    Start();
    // The heading is written once for whatever was replaced, and files that did not exist leave no
    // line or gap.
    EXPECT_EQ(ReadLines(Output("erro.txt")),
              (std::vector<std::string>{"", "", "\tObserva\xE7\xE3o do Registro:",
                                        "\t  \tO arquivo de LOG previamente existente foi substitu\xED"
                                        "do pelo novo arquivo gerado."}));
}

TEST_F(SessionStart, NullDirectoriesAreEmptyTextsAndNeverCrash) {
    // The empty output directory names the root directory; the empty input
    // directory has no reference files there.
    EXPECT_EQ(Inicia_FCI(nullptr, nullptr), 0);
    // Both directory checks pass, since an empty text followed by "/" is the root directory. The
    // start then stops at CFOP, the first reference file checked, so there is one message and not
    // four.
    ASSERT_EQ(messages_.size(), 1u);
    EXPECT_EQ(messages_[0], "Erro. O arquivo de entrada CFOP.RES n\xE3o foi encontrado em /cfop.res");
    EXPECT_FALSE(corvella::Session().Started);
}

TEST_F(SessionStart, FinishThenStartBeginsAFreshSessionWithZeroCounters) {
    Start();
    ASSERT_EQ(Registro0001("texto"), 0);
    Finaliza_FCI();
    EXPECT_FALSE(corvella::Session().Started);
    Finaliza_FCI();  // a second end does nothing
    EXPECT_TRUE(messages_.empty());
    Start();
    // The first session counted one accepted 0001 record, so a 0 here shows that counts do not
    // carry over. The index is dereferenced without a test because "0001" is a known record type.
    EXPECT_EQ(corvella::Session().RecordTypes[*corvella::RecordTypeIndex("0001")].OkCount, 0);
    EXPECT_EQ(Registro0001("texto"), 0);
}

// The guard both answers and shows the message, so a caller needs only to return when it gives
// false. With a session open it is silent.
TEST_F(SessionStart, GuardShowsItsMessageOutsideASession) {
    EXPECT_FALSE(corvella::RequireSession());
    EXPECT_EQ(messages_, std::vector<std::string>{kNoSession});
    messages_.clear();
    Start();
    EXPECT_TRUE(corvella::RequireSession());
    EXPECT_TRUE(messages_.empty());
}

// The version is asked at any time: with or without a session it answers
// the same, shows nothing, and an open session goes on as it was.
TEST_F(SessionStart, VersionAnswersAlikeWithOrWithoutASessionAndLeavesItAsItWas) {
    const int32_t without_session = Info_Versao();
    EXPECT_EQ(without_session, 307);
    Start();
    // Compared with the value from before the start, so an answer that depended on session state
    // would show up here.
    EXPECT_EQ(Info_Versao(), without_session);
    EXPECT_EQ(Registro0001("Texto"), 0) << "the session goes on";
    Finaliza_FCI();
    EXPECT_EQ(Info_Versao(), without_session);
    EXPECT_TRUE(messages_.empty());
    EXPECT_NE(ReadLines(Output("FCI.txt")), std::vector<std::string>{}) << "the record was written";
}

TEST_F(SessionStart, ExportsThatNeedASessionDoNothingWithoutOne) {
    // The call's result is not examined, so the guard's message and the absence of FCI.txt are the
    // evidence that nothing was written.
    Trata_FCI("|0000|x|");
    EXPECT_EQ(messages_, std::vector<std::string>{kNoSession});
    EXPECT_FALSE(fs::exists(Output("FCI.txt")));
    messages_.clear();
    Finaliza_FCI();
    EXPECT_TRUE(messages_.empty()) << "ending without a session shows nothing";
}

}  // namespace
}  // namespace corvella_test
