// The output files under the faults of real machines: a write cut short by
// a file-size limit or a full file system, a FIFO or a link where an output
// file should be, a host that changes its current directory, a handler that
// calls back. The rule in every case: nothing reported written that is not
// whole in the file, nothing lost without a trace, no hang, no crash.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "corvella.h"
#include "session_harness.h"

namespace robustness {
namespace {

namespace fs = std::filesystem;
using Messages = std::vector<std::string>;

constexpr const char* kCnpj = "58297038000239";

int32_t WriteOpening() { return Registro0000(kCnpj, "Contribuinte", "1.0"); }
int32_t WriteItem(int number) {
    const std::string description = "Item " + std::to_string(number) + " parafuso sextavado de aco";
    return Registro5020(description.c_str(), kKnownNcm, "ITEM-1", "7891234567895", "UN", "505,05", "5",
                        "0,99");
}

// RLIMIT_FSIZE for this process, with SIGXFSZ ignored so that a write past
// the limit is cut short instead of ending the process. Put back when the
// object goes.
class FileSizeLimit {
  public:
    FileSizeLimit() {
        getrlimit(RLIMIT_FSIZE, &saved_);
        saved_signal_ = signal(SIGXFSZ, SIG_IGN);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        signal(SIGXFSZ, saved_signal_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    void Set(rlim_t bytes) {
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    }
    void Lift() { ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved_), 0); }

  private:
    rlimit saved_{};
    void (*saved_signal_)(int) = SIG_DFL;
};

// Every total in the file equals the lines it holds: the 9900 lines, the
// block counts and the file count.
void ExpectTotalsMatchTheFile(const std::vector<std::string>& lines) {
    std::map<std::string, long> per_code;
    std::map<char, long> per_block;
    for (const std::string& line : lines) {
        ASSERT_GE(line.size(), 6u) << line;
        ++per_code[line.substr(1, 4)];
        ++per_block[line[1]];
    }
    for (const std::string& line : lines) {
        const std::string code = line.substr(1, 4);
        if (code == "9900") {
            const std::string counted = line.substr(6, 4);
            EXPECT_EQ(line, "|9900|" + counted + "|" + std::to_string(per_code[counted]) + "|");
        } else if (code == "0990" || code == "5990" || code == "9990") {
            EXPECT_EQ(line, "|" + code + "|" + std::to_string(per_block[code[0]]) + "|");
        } else if (code == "9999") {
            EXPECT_EQ(line, "|9999|" + std::to_string(lines.size()) + "|");
        }
    }
}

class Integrity : public ::testing::Test {
  protected:
    void TearDown() override {
        Finaliza_FCI();
        Define_Diagnosticos_FCI(nullptr, nullptr);
        messages_.Take();
    }
    void Start() {
        ASSERT_EQ(Inicia_FCI(dirs_.output.c_str(), dirs_.input.c_str()), 0);
        ASSERT_EQ(messages_.Take(), Messages{});
    }
    std::string Fci() const { return ReadFile(dirs_.Fci()).value_or(""); }
    std::string Errors() const { return ReadFile(dirs_.Errors()).value_or(""); }

    SessionDirectories dirs_;
    MessageCapture messages_;
};

// ---- Whole lines or nothing ----------------------------------------------------

TEST_F(Integrity, LineCutShortByTheFileSizeLimitLeavesNoFragment) {
    Start();
    ASSERT_EQ(WriteOpening(), 0);
    const std::string before = Fci();
    FileSizeLimit limit;
    limit.Set(before.size() + 10);  // inside the next line

    EXPECT_EQ(WriteItem(1), -1);
    EXPECT_EQ(Fci(), before) << "a refused line leaves no byte";
    ASSERT_EQ(messages_.Take().front(), WriteFailedMessage(dirs_.Fci()));
    EXPECT_FALSE(fs::exists(dirs_.Errors())) << "the entry did not fit either, and left no empty file";

    // The same process, the limit raised again: the next line lands on a
    // clean line end, not glued to a fragment.
    limit.Lift();
    EXPECT_EQ(WriteItem(2), 0);
    const std::vector<std::string> lines = SplitLines(Fci());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].rfind("|5020|Item 2 ", 0), 0u) << lines[1];
    EXPECT_TRUE(Fci().ends_with("\r\n"));
    EXPECT_EQ(messages_.Take(), Messages{});
}

TEST_F(Integrity, RefusedRecordLeavesItsEntryWhenTheErrorFileHasRoom) {
    Start();
    // A long opening line: the limit below cuts the next FCI line but leaves
    // room for the refused record's entry in the (new) error file.
    ASSERT_EQ(Registro0000(kCnpj, std::string(250, 'N').c_str(), "1.0"), 0);
    FileSizeLimit limit;
    limit.Set(Fci().size() + 10);
    EXPECT_EQ(Registro0001("abc"), -1);
    limit.Lift();
    EXPECT_EQ(messages_.Take(), Messages{WriteFailedMessage(dirs_.Fci())});
    EXPECT_EQ(SplitLines(Errors()),
              (std::vector<std::string>{
                  "", "REGISTRO 0001", "\tTexto padr\xE3o em caracteres livre:    \tabc -> abc|", "",
                  "\tErro(s) do Registro:", "\t  -99   " + WriteFailedMessage(dirs_.Fci())}));
}

TEST_F(Integrity, TypeRegisterIsAppendedWholeOrNotAtAllAndARetryIsCorrect) {
    Start();
    ASSERT_EQ(WriteOpening(), 0);
    ASSERT_EQ(Registro0001("Texto"), 0);
    ASSERT_EQ(Registro0990(), 0);
    ASSERT_EQ(Registro5001(), 0);
    for (int item = 0; item < 3; ++item) ASSERT_EQ(WriteItem(item), 0);
    ASSERT_EQ(Registro5990(), 0);
    ASSERT_EQ(Registro9001(), 0);
    const std::string before = Fci();

    FileSizeLimit limit;
    for (std::size_t room : {std::size_t{1}, std::size_t{40}, std::size_t{100}}) {
        limit.Set(before.size() + room);
        EXPECT_EQ(Registro9900(), -1) << "room " << room;
        EXPECT_EQ(Fci(), before) << "room " << room;
    }
    limit.Lift();
    messages_.Take();

    EXPECT_EQ(Registro9900(), 0);
    EXPECT_EQ(Registro9990(), 0);
    EXPECT_EQ(Registro9999(), 0);
    const std::vector<std::string> lines = SplitLines(Fci());
    ExpectTotalsMatchTheFile(lines);
    EXPECT_EQ(lines.back(), "|9999|" + std::to_string(lines.size()) + "|");
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "|9900|9900|10|"), 1)
        << "seven types, its own, 9990, 9999";
    EXPECT_EQ(messages_.Take(), Messages{});

    // The statistics count the three refusals and the one whole block.
    Finaliza_FCI();
    const auto rows = ParseStatistics(ReadFile(dirs_.Log()).value_or(""));
    ASSERT_TRUE(rows);
    EXPECT_EQ(rows->at("9900").rejected, 3);
    EXPECT_EQ(rows->at("9900").ok, 9);
}

// A real full file system: items until the disk is full, every reported
// line whole in the file and nothing else.
TEST_F(Integrity, FullFileSystemKeepsEveryReportedLineWhole) {
    if (geteuid() != 0) GTEST_SKIP() << "mounting a small file system needs root";
    if (mount("tmpfs", dirs_.output.c_str(), "tmpfs", 0, "size=16k") != 0) {
        GTEST_SKIP() << "cannot mount a tmpfs here";
    }
    struct Unmount {
        const fs::path& at;
        ~Unmount() { umount2(at.c_str(), MNT_DETACH); }
    } unmount{dirs_.output};
    Start();
    ASSERT_EQ(WriteOpening(), 0);
    long written = 0, refused = 0;
    for (int item = 0; item < 400 && refused < 5; ++item) {
        (WriteItem(item) == 0 ? written : refused) += 1;
    }
    ASSERT_GT(refused, 0) << "the file system never filled";
    const std::string fci = Fci();
    EXPECT_TRUE(fci.ends_with("\r\n"));
    const std::vector<std::string> lines = SplitLines(fci);
    EXPECT_EQ(static_cast<long>(lines.size()), 1 + written);
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find("|5020|", 1), std::string::npos) << "two lines glued: " << line;
    }
    // Room again: the session goes on cleanly.
    fs::remove(dirs_.Errors());
    const long before = static_cast<long>(lines.size());
    ASSERT_EQ(Registro5001(), 0);
    EXPECT_EQ(static_cast<long>(SplitLines(Fci()).size()), before + 1);
    Finaliza_FCI();
}

// ---- Only regular files -------------------------------------------------------

TEST_F(Integrity, FifoAtAnOutputNameFailsTheWriteInsteadOfHanging) {
    Start();
    ASSERT_EQ(WriteOpening(), 0);
    fs::remove(dirs_.Fci());
    ASSERT_EQ(mkfifo(dirs_.Fci().c_str(), 0666), 0);
    // A reader on the FIFO: opening it would succeed, and the write block.
    const int reader = open(dirs_.Fci().c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    EXPECT_EQ(Registro0001("Texto"), -1);
    close(reader);
    EXPECT_EQ(messages_.Take().front(), WriteFailedMessage(dirs_.Fci()));

    fs::remove(dirs_.Errors());
    ASSERT_EQ(mkfifo(dirs_.Errors().c_str(), 0666), 0);
    EXPECT_EQ(Registro0010(kCnpj, "Razao", "123", "Rua A", "41720050", "Salvador", "ZZ"), -1);
    EXPECT_EQ(messages_.Take(), Messages{WriteFailedMessage(dirs_.Errors())});
    ASSERT_EQ(mkfifo(dirs_.Log().c_str(), 0666), 0);
    Finaliza_FCI();
    EXPECT_EQ(messages_.Take(), Messages{WriteFailedMessage(dirs_.Log())});

    // The next start removes the FIFOs as old output files, with notices.
    Start();
    for (const fs::path& file : {dirs_.Fci(), dirs_.Log()}) EXPECT_FALSE(fs::exists(file)) << file;
    EXPECT_TRUE(fs::is_regular_file(dirs_.Errors()));
    EXPECT_EQ(SplitLines(Errors()).size(), 6u) << "two empty lines, the heading and three notices";
}

TEST_F(Integrity, LinkAtAnOutputNameIsRemovedAtTheStartNeverFollowed) {
    const fs::path outside = dirs_.root.path() / "outside";
    fs::create_directory(outside);
    fs::create_symlink(outside / "FCI.txt", dirs_.Fci());  // dangling
    WriteTextFile(outside / "log.txt", "someone else's file\r\n");
    fs::create_symlink(outside / "log.txt", dirs_.Log());

    Start();
    EXPECT_FALSE(fs::exists(fs::symlink_status(dirs_.Fci())));
    EXPECT_FALSE(fs::exists(fs::symlink_status(dirs_.Log())));
    EXPECT_EQ(SplitLines(Errors()),
              (std::vector<std::string>{"", "", "\tObserva\xE7\xE3o do Registro:",
                                        "\t  \tO arquivo de FCI previamente existente foi substitu\xED"
                                        "do pelo novo arquivo gerado.",
                                        "\t  \tO arquivo de LOG previamente existente foi substitu\xED"
                                        "do pelo novo arquivo gerado."}));
    ASSERT_EQ(WriteOpening(), 0);
    Finaliza_FCI();
    EXPECT_FALSE(fs::exists(outside / "FCI.txt")) << "the session wrote outside its folder";
    EXPECT_EQ(ReadFile(outside / "log.txt"), "someone else's file\r\n");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dirs_.Fci())));
}

// An output file swapped in the middle of a session, after its first
// append: a link is not followed, a folder is refused, and once the file is
// back as a regular file the next line goes in as before.
TEST_F(Integrity, OutputFileSwappedMidSessionIsNeverWrittenThrough) {
    const fs::path outside = dirs_.root.path() / "outside.txt";
    WriteTextFile(outside, "someone else's file\r\n");
    Start();
    ASSERT_EQ(WriteOpening(), 0);
    const std::string opening = Fci();

    fs::rename(dirs_.Fci(), dirs_.root.path() / "kept.txt");
    fs::create_symlink(outside, dirs_.Fci());
    EXPECT_EQ(WriteItem(1), -1);
    EXPECT_EQ(ReadFile(outside), "someone else's file\r\n") << "the link was followed";
    EXPECT_EQ(messages_.Take().front(), WriteFailedMessage(dirs_.Fci()));

    fs::remove(dirs_.Fci());
    fs::create_directory(dirs_.Fci());
    EXPECT_EQ(WriteItem(2), -1);
    EXPECT_EQ(messages_.Take().front(), WriteFailedMessage(dirs_.Fci()));

    fs::remove(dirs_.Fci());
    fs::rename(dirs_.root.path() / "kept.txt", dirs_.Fci());
    EXPECT_EQ(WriteItem(3), 0);
    const std::vector<std::string> lines = SplitLines(Fci());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(Fci().substr(0, opening.size()), opening);
    EXPECT_EQ(lines[1].rfind("|5020|Item 3 ", 0), 0u) << lines[1];
}

// ---- Folders fixed at the start --------------------------------------------------

class CurrentDirectory {
  public:
    CurrentDirectory() : saved_(fs::current_path()) {}
    ~CurrentDirectory() { fs::current_path(saved_); }
    CurrentDirectory(const CurrentDirectory&) = delete;
    CurrentDirectory& operator=(const CurrentDirectory&) = delete;

  private:
    fs::path saved_;
};

TEST_F(Integrity, RelativeFoldersAreResolvedOnceAtTheStart) {
    CurrentDirectory restore;
    fs::current_path(dirs_.root.path());
    ASSERT_EQ(Inicia_FCI("saida", "entrada"), 0);
    ASSERT_EQ(messages_.Take(), Messages{});
    ASSERT_EQ(WriteOpening(), 0);

    // The host's file dialog moves the current directory elsewhere.
    const fs::path elsewhere = dirs_.root.path() / "elsewhere";
    fs::create_directories(elsewhere / "saida");
    fs::current_path(elsewhere);
    EXPECT_EQ(WriteItem(1), 0) << "the NCM table is looked up where the session started";
    EXPECT_EQ(vCOD_NCM((std::string(kKnownNcm) + "|").c_str()), 1);
    Finaliza_FCI();
    EXPECT_EQ(messages_.Take(), Messages{});
    EXPECT_EQ(SplitLines(Fci()).size(), 2u);
    EXPECT_TRUE(fs::exists(dirs_.Log()));
    EXPECT_TRUE(fs::is_empty(elsewhere / "saida"));

    // Messages name the absolute folder.
    ASSERT_EQ(Inicia_FCI("missing", "entrada"), 0);
    EXPECT_EQ(messages_.Take(), Messages{"Erro. Diret\xF3rio de sa\xED"
                                         "da informado inexistente. " +
                                         (elsewhere / "missing").string() + "/"});
}

// ---- Handlers that call back -----------------------------------------------------

struct Diagnostic {
    std::string code;
    int32_t result;
    std::string entry;
};

void CORVELLA_CALL CollectDiagnostic(const char* code, int32_t result, const char* entry, void* context) {
    static_cast<std::vector<Diagnostic>*>(context)->push_back({code, result, entry});
}

TEST_F(Integrity, DiagnosticsReceiveEveryEntryExactlyAsWritten) {
    WriteTextFile(dirs_.Fci(), "old\r\n");
    std::vector<Diagnostic> received;
    Define_Diagnosticos_FCI(&CollectDiagnostic, &received);
    Start();
    ASSERT_EQ(WriteOpening(), 0);                               // no entry
    ASSERT_EQ(Registro0001(std::string(160, 'x').c_str()), 0);  // observed
    ASSERT_EQ(Registro0010(kCnpj, "Razao", "123", "Rua A", "41720050", "Salvador", "ZZ"), -1);
    fs::remove(dirs_.Fci());
    fs::create_directory(dirs_.Fci());
    ASSERT_EQ(Registro5001(), -1);  // refused: its line cannot be written
    messages_.Take();

    ASSERT_EQ(received.size(), 4u);
    std::string joined;
    for (const Diagnostic& diagnostic : received) joined += diagnostic.entry + "\r\n";
    EXPECT_EQ(joined, Errors()) << "the entries, as written";
    const std::vector<std::pair<std::string, int32_t>> expected = {
        {"", 0}, {"0001", 0}, {"0010", -1}, {"5001", -1}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(received[i].code, expected[i].first) << i;
        EXPECT_EQ(received[i].result, expected[i].second) << i;
    }
    EXPECT_TRUE(received[3].entry.ends_with("\t  -99   " + WriteFailedMessage(dirs_.Fci())));
    EXPECT_TRUE(received[2].entry.find("\t  -7   Unidade da Federa\xE7\xE3o Inv\xE1lida : ZZ|") !=
                std::string::npos);
}

std::vector<std::string>* finishing_messages = nullptr;

void CORVELLA_CALL FinishFromHandler(const char* text, void*) {
    finishing_messages->push_back(text);
    Finaliza_FCI();
}

TEST_F(Integrity, HandlerThatEndsTheSessionDuringItsReportDoesNotRecurse) {
    Start();
    ASSERT_EQ(WriteOpening(), 0);
    fs::create_directory(dirs_.Log());  // the report cannot be written
    std::vector<std::string> received;
    finishing_messages = &received;
    Define_Mensagens_FCI(&FinishFromHandler, nullptr);
    Finaliza_FCI();
    EXPECT_EQ(received, Messages{WriteFailedMessage(dirs_.Log())});

    // The handler may also end the session in the middle of a record: the
    // record stops writing, nothing crashes, and a new session can start.
    received.clear();
    fs::remove(dirs_.Log());
    ASSERT_EQ(Inicia_FCI(dirs_.output.c_str(), dirs_.input.c_str()), 0);
    fs::remove(dirs_.Fci());
    fs::create_directory(dirs_.Fci());
    EXPECT_EQ(Registro0001("Texto"), -1);
    EXPECT_EQ(received, Messages{WriteFailedMessage(dirs_.Fci())});
    EXPECT_EQ(Registro0001("Texto"), -1) << "the session is closed";
    finishing_messages = nullptr;
}

}  // namespace
}  // namespace robustness
