// The items between the check and the writing: every item the check pass
// composed, in file order and in its own text (UTF-8), kept in a scratch file so that the writing pass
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

#include "base/finding.h"
#include "records/record_composer.h"
#include "text/csv_reader.h"
#include "text/temp_file.h"

namespace corvella::cli {

class RecordSpool {
  public:
    // An item ready to write, a row still to be read, or a warning kept in
    // its place among the items, to be reported in file order once the rows
    // before it are resolved.
    using Entry = std::variant<ComposedItem, CsvRow, Finding>;

    bool usable() const { return file_.usable(); }
    const std::string& failure() const { return file_.failure(); }

    void Put(const ComposedItem& item);
    void Put(const CsvRow& row);
    void Put(const Finding& warning);
    // Ready to read from the start; false when what was written did not all
    // reach the file.
    bool Rewind() { return file_.Rewind(); }
    // The next entry; false at the end or when the file is damaged.
    bool Get(Entry& entry);

  private:
    using Size = std::uint64_t;
    enum Kind : char { kItem = 'I', kRow = 'P', kWarning = 'W' };

    void Begin(Kind kind);
    void AddNumber(Size number);
    void AddText(std::string_view text);
    void Finish();

    TempFile file_;
    std::string buffer_;  // one entry
};

}  // namespace corvella::cli
