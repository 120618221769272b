// The table of record types after a session starts.
#include "Unit_Validacao_FCI.h"
#include "test_support.h"

namespace corvella_test {
namespace {

using RecordTypes = LibraryTest;

TEST_F(RecordTypes, LayoutAfterSetUp) {
    Start();
    struct Row {
        const char* code;
        int slot;
        const char* block;
        const char* occurrence;
        bool mandatory;
    };
    const Row rows[] = {
        {"0000", 1, "0", "1", true},  {"0001", 2, "0", "1", true},  {"0010", 3, "0", "1", false},
        {"0990", 4, "0", "1", true},  {"5001", 5, "5", "1", true},  {"5020", 6, "5", "V", false},
        {"5990", 7, "5", "1", true},  {"9001", 8, "9", "1", true},  {"9900", 9, "9", "V", false},
        {"9990", 10, "9", "1", true}, {"9999", 11, "9", "1", true},
    };
    const auto& table = corvella::Session().RecordTypes;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        ASSERT_EQ(corvella::FindRecordType(row.code), row.slot);
        const corvella::RecordTypeEntry& entry = table[row.slot];
        EXPECT_EQ(entry.Block, row.block);
        EXPECT_EQ(entry.Occurrence, row.occurrence);
        EXPECT_EQ(entry.Mandatory, row.mandatory);
        EXPECT_EQ(entry.OkCount + entry.ErrorCount + entry.ObsCount, 0);
    }
    for (int slot : {0, 12, 100, 161}) {
        EXPECT_TRUE(table[slot].Code.empty());
        EXPECT_FALSE(table[slot].Mandatory);
    }
}

TEST_F(RecordTypes, UnknownCodesFindSlotZero) {
    Start();
    for (const char* code : {"", "1234", "5021", "000", "00000", " 0000", "0000 ", "9999|"}) {
        EXPECT_EQ(corvella::FindRecordType(code), 0) << "[" << code << "]";
    }
}

TEST_F(RecordTypes, FailedStartKeepsThePreviousSessionsCounters) {
    Start();
    ASSERT_EQ(Registro0001("x"), 0);
    Finaliza_FCI();
    EXPECT_EQ(Inicia_FCI((root_ / "missing").string().c_str(), InputDir().c_str()), 0);
    EXPECT_EQ(corvella::Session().RecordTypes[2].OkCount, 1);
}

}  // namespace
}  // namespace corvella_test
