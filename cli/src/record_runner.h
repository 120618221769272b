// Hands a list of records to the library's writers in order and keeps, for
// every record it rejects, the reasons the library gives (its diagnostics:
// the entry it writes to erro.txt, handed over directly).
#pragma once

#include <cstddef>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "progress_bar.h"
#include "record_table.h"
#include "text_encoding.h"

namespace corvella::cli {

struct PendingRecord {
    const RecordType* type = nullptr;
    std::vector<std::string> fields;  // as many as type->fields, ready for the writer
    std::string label;                // how to name it to a person (UTF-8), e.g. an item's code
    std::size_t line = 0;             // for replay: the line of the file it came from
    std::string original;             // for replay: that line, as the file has it
};

struct Rejection {
    const PendingRecord* record = nullptr;
    std::vector<std::string> reasons;  // the library's error lines, as UTF-8
};

struct RunReport {
    std::vector<Rejection> rejections;
};

RunReport RunRecords(std::span<const PendingRecord> records, Encoding host_fields, ProgressBar& progress);

// The lines under "Erro(s) do Registro:" in an entry of erro.txt.
std::vector<std::string> ErrorLinesOf(std::string_view entry);

}  // namespace corvella::cli
