// The table of record types with their per-session counters.
#include "Unit_Validacao_FCI.h"

namespace corvella {

namespace {

// The record types the library writes, in file order; their slots are 1..11.
constexpr std::string_view kLayoutCodes[] = {"0000", "0001", "0010", "0990", "5001", "5020",
                                             "5990", "9001", "9900", "9990", "9999"};

// Types that may occur any number of times in one file.
bool RepeatsFreely(std::string_view code) { return code == "5020" || code == "9900"; }

// Opening and closing records of the file and of each block are mandatory.
bool IsMandatory(std::string_view code) {
    if (code == "0000" || code == "9999") return true;
    if (code.size() != 4) return false;
    const std::string_view tail = code.substr(1);
    return tail == "001" || tail == "990";
}

}  // namespace

std::int32_t FindRecordType(std::string_view code) {
    const RecordTypeTable& table = Session().RecordTypes;
    for (std::int32_t slot = 0; slot < kRecordTypeSlots; ++slot) {
        if (table[slot].Code == code) return slot;
    }
    return 0;
}

void SetUpRecordTypeTable() {
    RecordTypeTable& table = Session().RecordTypes;
    int slot = 1;
    for (std::string_view code : kLayoutCodes) table[slot++].Code = code;
    for (std::string_view code : kLayoutCodes) {
        table[FindRecordType(code)].Occurrence.assign(1, RepeatsFreely(code) ? 'V' : '1');
    }
    for (RecordTypeEntry& entry : table) {
        if (entry.Code.size() == 4) entry.Block.assign(1, entry.Code.front());
        entry.Mandatory = IsMandatory(entry.Code);
        entry.OkCount = 0;
        entry.ErrorCount = 0;
        entry.ObsCount = 0;
    }
}

}  // namespace corvella
