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

TEST_F(RecordTypes, LayoutInFileOrderWithItsRules) {
    struct Row {
        const char* code;
        char block;
        OccurrenceRule occurrence;
        bool mandatory;
        bool computed;
        std::size_t host_fields;
    };
    const Row rows[] = {
        {"0000", '0', OccurrenceRule::One, true, false, 3},
        {"0001", '0', OccurrenceRule::One, true, false, 1},
        {"0010", '0', OccurrenceRule::One, false, false, 7},
        {"0990", '0', OccurrenceRule::One, true, true, 0},
        {"5001", '5', OccurrenceRule::One, true, false, 0},
        {"5020", '5', OccurrenceRule::Any, false, false, 8},
        {"5990", '5', OccurrenceRule::One, true, true, 0},
        {"9001", '9', OccurrenceRule::One, true, false, 0},
        {"9900", '9', OccurrenceRule::Any, false, true, 0},
        {"9990", '9', OccurrenceRule::One, true, true, 0},
        {"9999", '9', OccurrenceRule::OneNoted, true, true, 0},
    };
    ASSERT_EQ(corvella::kRecordTypeCount, std::size(rows));
    Start();
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.code);
        ASSERT_EQ(corvella::RecordTypeIndex(row.code), i);
        const corvella::RecordType& type = corvella::kRecordTypes[i];
        EXPECT_EQ(type.Block(), row.block);
        EXPECT_EQ(type.Occurrence, row.occurrence);
        EXPECT_EQ(type.Mandatory, row.mandatory);
        EXPECT_EQ(type.Computed, row.computed);
        EXPECT_EQ(type.HostFields().size(), row.host_fields);
        const corvella::RecordTypeEntry& entry = corvella::Session().RecordTypes[i];
        EXPECT_EQ(entry.Code, row.code);
        EXPECT_EQ(entry.OkCount + entry.ErrorCount + entry.ObsCount, 0);
    }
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
