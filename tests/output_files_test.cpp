// Appending accepted lines to the FCI file and diagnostics to the error file.
#include "output_files.h"

#include "context.h"
#include "formatter.h"
#include "statistics_report.h"
#include "test_support.h"

namespace corvella_test {
namespace {

using corvella::Session;
using RecordOutput = LibraryTest;

// Tests how lines reach FCI.txt and how a record's diagnostics reach erro.txt. PrepareRecord
// builds a record with a fixed log and the errors and observations a test wants. AcceptLine
// appends its line and then reports any observations, FlushRecordDiagnostics writes only the error
// file, and Trata_FCI appends raw text. Later tests take away the file or the directory during a
// session to show what is recreated and what is reported.
corvella::Record PrepareRecord(std::vector<std::string> errors, std::vector<std::string> observations) {
    corvella::Record record;
    record.Code = "0001";
    // The entry flagged true is a heading, printed alone and unindented; the other prints its
    // label, the value received and the formatted value.
    record.RecordLog = {corvella::LogLine{"REGISTRO TESTE", 0, {}, {}, true},
                        corvella::LogLine{"Campo", 0, "x", "x|", false}};
    record.ErrorList = std::move(errors);
    record.ObservationList = std::move(observations);
    return record;
}

TEST_F(RecordOutput, AcceptedLineWithoutObservationsLeavesNoTraceInTheErrorFile) {
    Start();
    corvella::Record record = PrepareRecord({}, {});
    EXPECT_TRUE(corvella::AcceptLine(record, "|0001|abc|"));
    // Empty text still appends a line end, which gives the second "\r\n" expected below.
    Trata_FCI("");
    EXPECT_EQ(ReadFile(Output("FCI.txt")), "|0001|abc|\r\n\r\n");
    EXPECT_FALSE(fs::exists(Output("erro.txt")));
}

TEST_F(RecordOutput, AcceptedLineWithObservationsWritesLogAndObservations) {
    Start();
    corvella::Record record = PrepareRecord({}, {"nota um", "nota dois"});
    EXPECT_TRUE(corvella::AcceptLine(record, "|0001|abc|"));
    // Both files are read while the session is still open, so each append must already have
    // reached the disk.
    EXPECT_EQ(ReadFile(Output("FCI.txt")), "|0001|abc|\r\n");
    EXPECT_EQ(ReadLines(Output("erro.txt")),
              (std::vector<std::string>{"", "REGISTRO TESTE", "\tCampo\tx -> x|", "",
                                        "\tObserva\xE7\xE3o do Registro:", "\t  nota um", "\t  nota dois"}));
}

// An entry starts with a blank line, and its errors come before its observations whatever their
// numbers. The second record has no observations, so that heading is left out.
TEST_F(RecordOutput, RejectedRecordWritesErrorsBeforeObservations) {
    Start();
    corvella::Record first = PrepareRecord({"-2   um", "-3   dois"}, {"nota"});
    corvella::FlushRecordDiagnostics(first);
    corvella::Record second = PrepareRecord({"-2   so erro"}, {});
    corvella::FlushRecordDiagnostics(second);
    EXPECT_FALSE(fs::exists(Output("FCI.txt")));
    EXPECT_EQ(ReadLines(Output("erro.txt")),
              (std::vector<std::string>{
                  "", "REGISTRO TESTE", "\tCampo\tx -> x|", "", "\tErro(s) do Registro:", "\t  -2   um",
                  "\t  -3   dois", "", "\tObserva\xE7\xE3o do Registro:", "\t  nota", "", "REGISTRO TESTE",
                  "\tCampo\tx -> x|", "", "\tErro(s) do Registro:", "\t  -2   so erro"}));
}

TEST_F(RecordOutput, FlushWithNothingToReportWritesNothing) {
    Start();
    corvella::Record record = PrepareRecord({}, {});
    corvella::FlushRecordDiagnostics(record);
    // The record does have log lines, but without an error or observation they are not worth an
    // entry.
    EXPECT_FALSE(fs::exists(Output("erro.txt")));
}

TEST_F(RecordOutput, DeletedFciFileIsCreatedAgainByTheNextLine) {
    Start();
    Trata_FCI("|a|");
    // The next append must find the file by its path; one through a handle kept open would go to
    // the removed file. The line "|a|" is lost with it.
    fs::remove(Output("FCI.txt"));
    Trata_FCI("|b|");
    EXPECT_EQ(ReadFile(Output("FCI.txt")), "|b|\r\n");
}

TEST_F(RecordOutput, RemovedOutputDirectoryReportsEachFailedAppendAndGoesOn) {
    Start();
    fs::remove_all(output_dir_);
    corvella::Record record = PrepareRecord({}, {"nota"});
    // The failed line comes first in the messages, then the failed entry for the observation: one
    // append and one message each.
    EXPECT_FALSE(corvella::AcceptLine(record, "|0001|abc|"));
    const std::vector<std::string> both_failed = {
        "Erro ao tentar escrever no arquivo " + OutputDir() + "/FCI.txt",
        "Erro ao tentar escrever no arquivo " + OutputDir() + "/erro.txt"};
    EXPECT_EQ(messages_, both_failed);
    // Messages pile up over the test, so they are cleared before each new step.
    messages_.clear();
    EXPECT_EQ(Registro0001("texto"), -1) << "a line that was not written is not reported as written";
    const std::size_t type = corvella::RecordTypeIndex("0001").value();
    // The failed write counts as an error and not as an accepted line, so later totals do not
    // include it.
    EXPECT_EQ(Session().RecordTypes[type].ErrorCount, 1);
    EXPECT_EQ(Session().RecordTypes[type].OkCount, 0);
    // The refused record's entry cannot be written either; both are told.
    EXPECT_EQ(messages_, both_failed);
    // The session still ends normally, with the log failure reported.
    messages_.clear();
    Finaliza_FCI();
    EXPECT_EQ(messages_,
              std::vector<std::string>{"Erro ao tentar escrever no arquivo " + OutputDir() + "/log.txt"});
    EXPECT_FALSE(Session().Started);
}

TEST_F(RecordOutput, HugeAndOddLinesPassThroughUnchanged) {
    Start();
    std::string line(3 << 20, 'x');
    // Bytes 1 to 255 go to the positions of the same number, line ends and "|" among them, because
    // Trata_FCI must not filter as the record writers do.
    for (int c = 1; c < 256; ++c) line[static_cast<std::size_t>(c)] = static_cast<char>(c);
    Trata_FCI(line.c_str());
    // A null pointer acts as empty text and adds only a line end.
    Trata_FCI(nullptr);
    EXPECT_EQ(ReadFile(Output("FCI.txt")), line + "\r\n\r\n");
}

}  // namespace
}  // namespace corvella_test
