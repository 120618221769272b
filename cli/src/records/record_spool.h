// The items between the check and the writing: every item the check pass
// composed, in file order, kept in a scratch file so that the writing pass
// neither holds them in memory nor reads and prepares the CSV again. A row
// whose values wait for the file's decimal mark is kept as its cells until
// the mark is known (ResolvePending).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "records/record_writer.h"
#include "text/csv_reader.h"
#include "text/temp_file.h"

namespace corvella::cli {

class RecordSpool {
  public:
    // A warning kept in its place among the items, to be reported in file
    // order once the rows before it are resolved.
    struct Warning {
        std::string text;
    };
    // A record ready for the library, a row still to be read, or a warning.
    using Entry = std::variant<PendingRecord, CsvRow, Warning>;

    bool usable() const { return file_.usable(); }
    const std::string& failure() const { return file_.failure(); }

    void Put(const PendingRecord& record);
    void Put(const CsvRow& row);
    void Put(const Warning& warning);
    // Ready to read from the start; false when what was written did not all
    // reach the file.
    bool Rewind() { return file_.Rewind(); }
    // The next entry; false at the end or when the file is damaged. Records
    // get type.
    bool Get(const LibraryWriter* type, Entry& entry);

  private:
    using Size = std::uint64_t;
    enum Kind : char { kRecord = 'R', kRow = 'P', kWarning = 'W' };

    void Begin(Kind kind);
    void AddNumber(Size number);
    void AddText(std::string_view text);
    void Finish();

    TempFile file_;
    std::string buffer_;  // one entry
};

}  // namespace corvella::cli
