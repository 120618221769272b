// The record table: the layout's record types in file order with their
// rules, and the session's counters that follow it.
#include "context.h"
#include "formatter.h"
#include "output_files.h"
#include "statistics_report.h"
#include "test_support.h"

namespace corvella_test {
namespace {

using RecordTypes = LibraryTest;
using corvella::OccurrenceRule;

// Each type's own rules (once per file, required, computed, its fields) are
// seen through the writers in record_writers_test.cpp and in a complete
// file in complete_file_test.cpp; here, the session's counters: a new
// session counts every type from zero, in the order of the file, whatever
// the session before it wrote.
TEST_F(RecordTypes, ANewSessionCountsEveryTypeFromZeroInFileOrder) {
    Start();
    ASSERT_EQ(Registro0001("x"), 0);
    ASSERT_NE(Registro0001("x"), 0);
    ASSERT_EQ(Registro9999(), 0);
    Finaliza_FCI();
    Start();
    std::string previous;
    for (const corvella::RecordTypeEntry& entry : corvella::Session().RecordTypes) {
        SCOPED_TRACE(entry.Code);
        EXPECT_LT(previous, entry.Code);  // the file's order is the codes' order
        EXPECT_EQ(corvella::kRecordTypes[*corvella::RecordTypeIndex(entry.Code)].Code, entry.Code);
        EXPECT_EQ(entry.OkCount + entry.ErrorCount + entry.ObsCount, 0);
        previous = entry.Code;
    }
    EXPECT_EQ(corvella::Session().RecordTypes.size(), corvella::kRecordTypeCount);
}

TEST_F(RecordTypes, UnknownCodesAreNotFound) {
    for (const char* code : {"", "1234", "5021", "000", "00000", " 0000", "0000 ", "9999|"}) {
        EXPECT_FALSE(corvella::RecordTypeIndex(code).has_value()) << "[" << code << "]";
    }
}

TEST_F(RecordTypes, FailedStartKeepsThePreviousSessionsCounters) {
    Start();
    ASSERT_EQ(Registro0001("x"), 0);
    Finaliza_FCI();
    EXPECT_EQ(Inicia_FCI((root_ / "missing").string().c_str(), InputDir().c_str()), 0);
    EXPECT_EQ(corvella::Session().RecordTypes[*corvella::RecordTypeIndex("0001")].OkCount, 1);
}

}  // namespace
}  // namespace corvella_test
