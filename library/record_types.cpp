// The session's counters of every record type.
#include "Unit_Validacao_FCI.h"

namespace corvella {

void SetUpRecordTypeTable() {
    RecordTypeTable& table = Session().RecordTypes;
    for (std::size_t i = 0; i < kRecordTypeCount; ++i)
        table[i] = RecordTypeEntry{std::string(kRecordTypes[i].code)};
}

}  // namespace corvella
