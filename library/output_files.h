// The output files: appends that are whole or nothing, and the two ends of
// every record (its line to FCI.txt, its entry to erro.txt and the host's
// diagnostics handler).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "record.h"

namespace corvella {

// The two ends of every record.
//
// AcceptLine appends the record's line to the FCI file as one whole line or
// not at all. When it cannot, the record gets an error naming the failed
// write. The record's entry (errors, observations) then goes to the error
// file and to the host's diagnostics handler. True when the line is in the
// file.
bool AcceptLine(Record& record, std::string_view line);
// Writes a rejected record's entry (or the start notices) to the error file.
void FlushRecordDiagnostics(Record& record, std::int32_t result = -1);

// The error-file entry of a record: its lines, each ended by CR LF.
std::string BuildErrorEntry(const Record& record);
// Appends an entry to the error file and hands it to the diagnostics handler.
void WriteErrorEntry(const Record& record, const std::string& entry, std::int32_t result);

// Appends text (whole lines, each ended by CR LF) to a file, whole or not at
// all; shows the write-failure message on failure.
bool AppendToFile(const std::string& path, std::string_view text);
// Appends each line followed by CR LF, in the same way.
bool AppendLinesToFile(const std::string& path, const TextList& lines);

}  // namespace corvella
