// The session: whether one is open, its paths and the counters of every
// record type; the routes of its messages.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "record_table.h"

namespace corvella {

// How the records of one type of the layout fared in the session; the
// type's facts are in kRecordTypes, at the same position.
struct RecordTypeEntry {
    std::string Code;             // as counted in the register of record types
    std::int32_t OkCount = 0;     // lines appended to the FCI file
    std::int32_t ErrorCount = 0;  // records rejected
    std::int32_t ObsCount = 0;    // records that carried observations
};

using RecordTypeTable = std::array<RecordTypeEntry, kRecordTypeCount>;

// The session: whether one is open, its paths (absolute, fixed when it
// started) and the record-type table with its counters.
struct SessionState {
    bool Started = false;
    std::string ErrorPath, FciPath, LogPath;
    std::string CfopPath, MunicipioPath, NcmPath, PaisPath;
    RecordTypeTable RecordTypes;
};

}  // namespace corvella
