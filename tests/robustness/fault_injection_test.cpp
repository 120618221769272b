// The output and reference files go wrong under a running session: a
// directory removed, a file replaced by a directory, a full disk, a missing
// reference table. The tests run as root, so permission bits would not stop
// a write; directories in the place of files and /dev/full do.
//
// In every case the library must show the exact message, never report a
// record as written that is not in the file, keep going, and leave nothing
// behind that spoils the next session.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "corvella.h"
#include "session_harness.h"

namespace robustness {
namespace {

namespace fs = std::filesystem;
using Messages = std::vector<std::string>;

constexpr const char* kCnpj = "58297038000239";
constexpr const char* kBlockText = "Texto padrao";
constexpr const char* kBlockLine = "|0001|Texto padrao|";
constexpr const char* kOpeningLine = "|0000|58297038000239|Contribuinte|1.0|";

int32_t WriteOpening() { return Registro0000(kCnpj, "Contribuinte", "1.0"); }
int32_t WriteBlockOpening() { return Registro0001(kBlockText); }
// Rejected for its state code ("-7"), and only for that.
int32_t WriteRejectedEstablishment() {
    return Registro0010(kCnpj, "Razao", "123", "Rua A, 10", "41720050", "Salvador", "ZZ");
}
// Accepted with one observation: the text is cut to its 150 characters.
int32_t WriteOverlongBlockOpening() { return Registro0001(std::string(160, 'x').c_str()); }

class FaultInjection : public ::testing::Test {
  protected:
    void TearDown() override {
        Finaliza_FCI();
        messages_.Take();
    }

    void Start() {
        ASSERT_EQ(Inicia_FCI(dirs_.output.c_str(), dirs_.input.c_str()), 0);
        ASSERT_TRUE(messages_.Take().empty());
    }

    std::vector<std::string> FciLines() const { return SplitLines(ReadFile(dirs_.Fci()).value_or("")); }

    std::map<std::string, StatisticsRow> Statistics() const {
        const std::optional<std::string> log = ReadFile(dirs_.Log());
        if (!log) return {};
        return ParseStatistics(*log).value_or(std::map<std::string, StatisticsRow>{});
    }

    // After the fault is gone, a whole short session behaves as on a clean
    // machine: nothing left open, no counter or list carried over.
    void ExpectNextSessionWorks() {
        Finaliza_FCI();
        messages_.Take();
        ASSERT_EQ(Inicia_FCI(dirs_.output.c_str(), dirs_.input.c_str()), 0);
        EXPECT_EQ(WriteOpening(), 0);
        EXPECT_EQ(WriteBlockOpening(), 0);
        EXPECT_EQ(Registro0990(), 0);
        Finaliza_FCI();
        EXPECT_EQ(messages_.Take(), Messages{});
        EXPECT_EQ(FciLines(), (std::vector<std::string>{kOpeningLine, kBlockLine, "|0990|3|"}));
        const auto rows = Statistics();
        ASSERT_EQ(rows.count("Total"), 1u);
        const StatisticsRow& total = rows.at("Total");
        EXPECT_EQ(total.ok, 3);
        EXPECT_EQ(total.observed, 0);
        EXPECT_EQ(total.rejected, 0);
    }

    SessionDirectories dirs_;
    MessageCapture messages_;
};

TEST_F(FaultInjection, OutputDirectoryRemovedDuringSession) {
    Start();
    ASSERT_EQ(WriteOpening(), 0);
    fs::remove_all(dirs_.output);

    // Neither the line nor the entry that tells of its loss can go anywhere.
    EXPECT_EQ(WriteBlockOpening(), -1);
    EXPECT_EQ(messages_.Take(),
              (Messages{WriteFailedMessage(dirs_.Fci()), WriteFailedMessage(dirs_.Errors())}));
    EXPECT_EQ(WriteRejectedEstablishment(), -1);
    EXPECT_EQ(messages_.Take(), Messages{WriteFailedMessage(dirs_.Errors())});
    // Neither the line nor its observation can go anywhere; both are told.
    EXPECT_EQ(WriteOverlongBlockOpening(), -1);
    EXPECT_EQ(messages_.Take(),
              (Messages{WriteFailedMessage(dirs_.Fci()), WriteFailedMessage(dirs_.Errors())}));

    Finaliza_FCI();
    EXPECT_EQ(messages_.Take(), Messages{WriteFailedMessage(dirs_.Log())});
    EXPECT_FALSE(fs::exists(dirs_.output)) << "a failed write must not create the directory";

    // The session is closed although its report was lost.
    EXPECT_EQ(Inicia_FCI(dirs_.output.c_str(), dirs_.input.c_str()), 0);
    EXPECT_EQ(messages_.Take(), Messages{"Erro. Diret\xF3rio de sa\xED"
                                         "da informado inexistente. " +
                                         dirs_.output.string() + "/"});
    EXPECT_EQ(WriteBlockOpening(), -1);
    EXPECT_EQ(messages_.Take(), Messages{kNoSessionMessage});

    fs::create_directory(dirs_.output);
    ExpectNextSessionWorks();
}

TEST_F(FaultInjection, FciFileReplacedByDirectory) {
    Start();
    ASSERT_EQ(WriteOpening(), 0);
    fs::remove(dirs_.Fci());
    fs::create_directory(dirs_.Fci());

    const std::string refused = "\t  -99   " + WriteFailedMessage(dirs_.Fci());
    EXPECT_EQ(WriteBlockOpening(), -1);
    EXPECT_EQ(messages_.Take(), Messages{WriteFailedMessage(dirs_.Fci())});
    // The refused record is named in the error file with the failed write.
    EXPECT_EQ(SplitLines(ReadFile(dirs_.Errors()).value_or("")),
              (std::vector<std::string>{"", "REGISTRO 0001",
                                        "\tTexto padr\xE3o em caracteres livre:    \t" +
                                            std::string(kBlockText) + " -> " + kBlockText + "|",
                                        "", "\tErro(s) do Registro:", refused}));
    // 9900 appends its type line for 0000, its own line and the two fixed
    // lines at once: one failure, and the call is not a success.
    EXPECT_EQ(Registro9900(), -1);
    EXPECT_EQ(messages_.Take(), Messages{WriteFailedMessage(dirs_.Fci())});
    EXPECT_TRUE(
        ReadFile(dirs_.Errors())
            .value_or("")
            .ends_with("\r\n\r\n REGISTRO 9900\r\n"
                       "\tRegistro que ser\xE1 totalizado no pr\xF3ximo campo:           \t0000 -> 0000|\r\n"
                       "\tTotal de registros do tipo informado no campo anterior:  \t1 -> 1|\r\n"
                       "\r\n\tErro(s) do Registro:\r\n" +
                       refused + "\r\n"));

    fs::remove(dirs_.Fci());
    // The lost 0001 was never counted as written, so the one-per-file rule
    // lets the next one through, and it starts the new file.
    EXPECT_EQ(WriteBlockOpening(), 0);
    EXPECT_EQ(FciLines(), std::vector<std::string>{kBlockLine});

    // Each entry holds its own record alone: the one of the next rejected
    // record is its log and its error.
    const std::size_t entries_before = SplitLines(ReadFile(dirs_.Errors()).value_or("")).size();
    EXPECT_EQ(WriteRejectedEstablishment(), -1);
    std::vector<std::string> entry = SplitLines(ReadFile(dirs_.Errors()).value_or(""));
    entry.erase(entry.begin(), entry.begin() + static_cast<std::ptrdiff_t>(entries_before));
    ASSERT_EQ(entry.size(), 12u);
    EXPECT_EQ(entry[0], "");
    EXPECT_EQ(entry[1], "REGISTRO 0010");
    EXPECT_EQ(entry[10], "\tErro(s) do Registro:");
    EXPECT_EQ(entry[11], "\t  -7   Unidade da Federa\xE7\xE3o Inv\xE1lida : ZZ|");

    Finaliza_FCI();
    EXPECT_EQ(messages_.Take(), Messages{});
    const auto rows = Statistics();
    ASSERT_EQ(rows.size(), 5u);
    EXPECT_EQ(rows.at("0000").ok, 1);
    EXPECT_EQ(rows.at("0001").ok, 1);
    EXPECT_EQ(rows.at("0001").rejected, 1);
    EXPECT_EQ(rows.at("9900").ok, 0);
    EXPECT_EQ(rows.at("9900").rejected, 1);
    EXPECT_EQ(rows.at("0010").rejected, 1);
    ExpectNextSessionWorks();
}

TEST_F(FaultInjection, ErrorFileReplacedByDirectory) {
    Start();
    fs::create_directory(dirs_.Errors());

    EXPECT_EQ(WriteRejectedEstablishment(), -1);
    EXPECT_EQ(messages_.Take(), Messages{WriteFailedMessage(dirs_.Errors())});
    // The line itself is written: only its observation is lost.
    EXPECT_EQ(WriteOverlongBlockOpening(), 0);
    EXPECT_EQ(messages_.Take(), Messages{WriteFailedMessage(dirs_.Errors())});
    EXPECT_EQ(FciLines(), std::vector<std::string>{"|0001|" + std::string(150, 'x') + "|"});

    Finaliza_FCI();
    EXPECT_EQ(messages_.Take(), Messages{});
    const auto rows = Statistics();
    ASSERT_EQ(rows.count("0001"), 1u);
    EXPECT_EQ(rows.at("0001").ok, 1);
    EXPECT_EQ(rows.at("0001").observed, 1);
    EXPECT_EQ(rows.at("0010").rejected, 1);

    fs::remove(dirs_.Errors());
    ExpectNextSessionWorks();
}

TEST_F(FaultInjection, ReplacedFileNoticesThatCannotBeWrittenDoNotStopTheStart) {
    WriteTextFile(dirs_.Fci(), "old\r\n");
    fs::create_directory(dirs_.Errors());

    EXPECT_EQ(Inicia_FCI(dirs_.output.c_str(), dirs_.input.c_str()), 0);
    EXPECT_EQ(messages_.Take(), Messages{WriteFailedMessage(dirs_.Errors())});
    EXPECT_FALSE(fs::exists(dirs_.Fci())) << "the old FCI file is still replaced";
    EXPECT_EQ(WriteBlockOpening(), 0);
    EXPECT_EQ(FciLines(), std::vector<std::string>{kBlockLine});

    fs::remove(dirs_.Errors());
    ExpectNextSessionWorks();
}

class DiskFull : public FaultInjection {
  protected:
    void SetUp() override {
        if (!fs::is_character_file("/dev/full")) GTEST_SKIP() << "no /dev/full on this machine";
    }
    void PointAtFullDisk(const fs::path& file) {
        fs::remove(file);
        fs::create_symlink("/dev/full", file);
    }
};

TEST_F(DiskFull, EveryOutputFileReportsItsFailedWrite) {
    Start();
    ASSERT_EQ(WriteOpening(), 0);
    PointAtFullDisk(dirs_.Fci());
    PointAtFullDisk(dirs_.Errors());

    EXPECT_EQ(WriteBlockOpening(), -1);
    EXPECT_EQ(messages_.Take(),
              (Messages{WriteFailedMessage(dirs_.Fci()), WriteFailedMessage(dirs_.Errors())}));
    EXPECT_EQ(WriteRejectedEstablishment(), -1);
    EXPECT_EQ(messages_.Take(), Messages{WriteFailedMessage(dirs_.Errors())});
    // The closing record notes the missing mandatory types: its line and its
    // observations are both lost.
    EXPECT_EQ(Registro9999(), -1);
    EXPECT_EQ(messages_.Take(),
              (Messages{WriteFailedMessage(dirs_.Fci()), WriteFailedMessage(dirs_.Errors())}));

    PointAtFullDisk(dirs_.Log());
    Finaliza_FCI();
    EXPECT_EQ(messages_.Take(), Messages{WriteFailedMessage(dirs_.Log())});

    // The next start takes the links for old output files and removes them,
    // not what they point at.
    ExpectNextSessionWorks();
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dirs_.Fci())));
}

TEST_F(FaultInjection, LogFileReplacedByDirectoryBeforeTheEnd) {
    Start();
    ASSERT_EQ(WriteBlockOpening(), 0);
    fs::create_directory(dirs_.Log());

    Finaliza_FCI();
    EXPECT_EQ(messages_.Take(), Messages{WriteFailedMessage(dirs_.Log())});
    EXPECT_EQ(WriteBlockOpening(), -1) << "the session must be closed";
    EXPECT_EQ(messages_.Take(), Messages{kNoSessionMessage});
    EXPECT_EQ(FciLines(), std::vector<std::string>{kBlockLine});

    fs::remove(dirs_.Log());
    ExpectNextSessionWorks();
}

// A reference table that disappears, turns into a directory or is replaced
// during a session answers for what is on disk now, never from what was
// read before.
struct ReferenceCase {
    const char* file;
    uint8_t (*lookup)(const char*);
    const char* known;        // a code of WriteReferenceFiles, with its "|"
    const char* replacement;  // the only data line of the replacing file
};

const ReferenceCase kReferenceCases[] = {
    {"cfop.res", vCOD_CFOP, "1101|", "6101;Venda"},
    {"ncm.res", vCOD_NCM, "84073490|", "12345678;Outro"},
    {"pais.res", vCOD_PAIS, "0132|", "0999;OUTRO"},
    {"municipio.res", vCod_Municipio, "2927408|", "1234567;Outra;BA"},
};

void PrintTo(const ReferenceCase& table, std::ostream* out) { *out << table.file; }

class ReferenceFaults : public FaultInjection, public ::testing::WithParamInterface<ReferenceCase> {};

TEST_P(ReferenceFaults, LookupFollowsTheFileOnDisk) {
    const ReferenceCase& table = GetParam();
    const fs::path file = dirs_.input / table.file;
    const std::optional<std::string> original = ReadFile(file);
    ASSERT_TRUE(original);
    Start();
    ASSERT_EQ(table.lookup(table.known), 1);

    fs::remove(file);
    EXPECT_EQ(table.lookup(table.known), 0) << "removed";
    fs::create_directory(file);
    EXPECT_EQ(table.lookup(table.known), 0) << "a directory";
    fs::remove(file);
    WriteTextFile(file, *original);
    EXPECT_EQ(table.lookup(table.known), 1) << "restored";

    // Replaced by renaming a new file over it, as an updater would.
    const fs::path staged = dirs_.input / "staged.res";
    WriteTextFile(staged, std::string("CODIGO\r\n") + table.replacement + "\r\n");
    fs::rename(staged, file);
    EXPECT_EQ(table.lookup(table.known), 0) << "replaced";
    const std::string replacement(table.replacement);
    const std::string new_code = replacement.substr(0, replacement.find(';')) + "|";
    EXPECT_EQ(table.lookup(new_code.c_str()), 1) << "replaced";

    EXPECT_EQ(messages_.Take(), Messages{}) << "a lookup reports nothing itself";
    WriteTextFile(file, *original);
    ExpectNextSessionWorks();
}

INSTANTIATE_TEST_SUITE_P(EveryTable, ReferenceFaults, ::testing::ValuesIn(kReferenceCases),
                         [](const auto& info) {
                             std::string name = info.param.file;
                             return name.substr(0, name.find('.'));
                         });

TEST_F(FaultInjection, ItemRejectedWhileItsTableIsMissingAndAcceptedOnceItIsBack) {
    const fs::path ncm = dirs_.input / "ncm.res";
    const std::string original = ReadFile(ncm).value();
    Start();
    ASSERT_EQ(Registro5020("Motor", kKnownNcm, "M1", "", "UN", "10,00", "5,00", "50,00"), 0);
    fs::remove(ncm);

    EXPECT_EQ(Registro5020("Motor", kKnownNcm, "M2", "", "UN", "10,00", "5,00", "50,00"), -1);
    EXPECT_EQ(messages_.Take(), Messages{});
    const std::vector<std::string> entry = SplitLines(ReadFile(dirs_.Errors()).value_or(""));
    ASSERT_FALSE(entry.empty());
    EXPECT_EQ(entry.back(), std::string("\t  -2   C\xF3"
                                        "digo do NCM Inv\xE1lido : ") +
                                kKnownNcm + "|");

    WriteTextFile(ncm, original);
    EXPECT_EQ(Registro5020("Motor", kKnownNcm, "M3", "", "UN", "10,00", "5,00", "50,00"), 0);
    const std::vector<std::string> lines = FciLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("|M1|"), std::string::npos);
    EXPECT_NE(lines[1].find("|M3|"), std::string::npos);
    ExpectNextSessionWorks();
}

// A failed start check leaves the session closed and the old output files
// alone; once the cause is fixed, the same call starts a session.
struct StartFault {
    const char* name;
    void (*inflict)(const SessionDirectories&);
    void (*repair)(const SessionDirectories&);
    std::string (*message)(const SessionDirectories&);
};

std::string MissingReference(const SessionDirectories& dirs, const char* shown, const char* file) {
    return std::string("Erro. O arquivo de entrada ") + shown + " n\xE3o foi encontrado em " +
           (dirs.input / file).string();
}

const StartFault kStartFaults[] = {
    {"InputDirectoryMissing", [](const SessionDirectories& d) { fs::rename(d.input, d.root.path() / "x"); },
     [](const SessionDirectories& d) { fs::rename(d.root.path() / "x", d.input); },
     [](const SessionDirectories& d) {
         return "Erro. Diret\xF3rio de entrada informado inexistente. " + d.input.string() + "/";
     }},
    {"CfopMissing", [](const SessionDirectories& d) { fs::remove(d.input / "cfop.res"); },
     [](const SessionDirectories& d) { WriteReferenceFiles(d.input); },
     [](const SessionDirectories& d) { return MissingReference(d, "CFOP.RES", "cfop.res"); }},
    {"MunicipioIsADirectory",
     [](const SessionDirectories& d) {
         fs::remove(d.input / "municipio.res");
         fs::create_directory(d.input / "municipio.res");
     },
     [](const SessionDirectories& d) {
         fs::remove(d.input / "municipio.res");
         WriteReferenceFiles(d.input);
     },
     [](const SessionDirectories& d) { return MissingReference(d, "MUNICIPIO.RES", "municipio.res"); }},
    {"NcmMissing", [](const SessionDirectories& d) { fs::remove(d.input / "ncm.res"); },
     [](const SessionDirectories& d) { WriteReferenceFiles(d.input); },
     [](const SessionDirectories& d) { return MissingReference(d, "NCM.RES", "ncm.res"); }},
    {"PaisMissing", [](const SessionDirectories& d) { fs::remove(d.input / "pais.res"); },
     [](const SessionDirectories& d) { WriteReferenceFiles(d.input); },
     [](const SessionDirectories& d) { return MissingReference(d, "PAIS.RES", "pais.res"); }},
};

void PrintTo(const StartFault& fault, std::ostream* out) { *out << fault.name; }

class StartFaults : public FaultInjection, public ::testing::WithParamInterface<StartFault> {};

TEST_P(StartFaults, FailedStartLeavesTheSessionClosed) {
    const StartFault& fault = GetParam();
    WriteTextFile(dirs_.Fci(), "old\r\n");
    fault.inflict(dirs_);

    EXPECT_EQ(Inicia_FCI(dirs_.output.c_str(), dirs_.input.c_str()), 0);
    EXPECT_EQ(messages_.Take(), Messages{fault.message(dirs_)});
    EXPECT_EQ(WriteBlockOpening(), -1);
    EXPECT_EQ(messages_.Take(), Messages{kNoSessionMessage});
    Finaliza_FCI();
    EXPECT_EQ(messages_.Take(), Messages{}) << "no session to end";
    EXPECT_EQ(ReadFile(dirs_.Fci()), "old\r\n");
    EXPECT_FALSE(fs::exists(dirs_.Log()));

    fault.repair(dirs_);
    ExpectNextSessionWorks();
}

INSTANTIATE_TEST_SUITE_P(EveryCheck, StartFaults, ::testing::ValuesIn(kStartFaults),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace robustness
