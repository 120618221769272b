// Hands a list of records to the library's writers in order and keeps, for
// every record it rejects, the reasons the library gives (its diagnostics:
// the entry it writes to erro.txt, handed over directly).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "corvella.h"
#include "records/library_writers.h"
#include "terminal/progress_bar.h"
#include "text/text_encoding.h"

namespace corvella::cli {

struct PendingRecord {
    const LibraryWriter* type = nullptr;
    std::vector<std::string> fields;  // as many as type->fields, ready for the writer
    std::string label;                // how to name it to a person (UTF-8), e.g. an item's code
    std::size_t line = 0;             // for replay: the line of the file it came from
    std::string original;             // for replay: that line, as the file has it
};

struct Rejection {
    std::string code;                  // the record type
    std::string label;                 // the record's label
    std::vector<std::string> reasons;  // the library's error lines, as UTF-8
};

struct RunReport {
    std::vector<Rejection> rejections;            // the first ones, with their reasons
    std::map<std::string, std::size_t> rejected;  // every rejection, per record type
    // Lines in FCI.txt per record type, in the order of LibraryWriters().
    std::array<std::size_t, corvella::kRecordTypeCount> written{};
    std::size_t Rejected() const;
};

// Writes records one at a time, keeping the first rejections with their
// reasons and counting all of them: a run of any length fits in memory.
class RecordWriter {
  public:
    explicit RecordWriter(Encoding host_fields);
    ~RecordWriter();
    RecordWriter(const RecordWriter&) = delete;
    RecordWriter& operator=(const RecordWriter&) = delete;

    // True when the record was written.
    bool Write(const PendingRecord& record);
    const RunReport& report() const { return report_; }

  private:
    // The lines a written record put into FCI.txt (9900 writes several).
    void CountWritten(const LibraryWriter& type);
    static void CORVELLA_CALL Receive(const char* code, int32_t result, const char* entry, void* context);

    Encoding host_fields_;
    RunReport report_;
    std::string entries_;  // what the library handed over for the record being written
};

RunReport RunRecords(std::span<const PendingRecord> records, Encoding host_fields, ProgressBar& progress);

// The lines under "Erro(s) do Registro:" in an entry of erro.txt.
std::vector<std::string> ErrorLinesOf(std::string_view entry);

}  // namespace corvella::cli
