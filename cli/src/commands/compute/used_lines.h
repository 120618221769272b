// The invoice lines used in the sums, kept in a scratch file until every
// document is read (a cancellation may come after its invoice) and then
// handed back, record by record, for the working. A record holds its fields
// by name: text as length and bytes, numbers as the Decimal's own count, so
// that nothing is parsed back from text.
#pragma once

#include <functional>
#include <string>

#include "output/working/calculation_working.h"
#include "text/temp_file.h"

namespace corvella::cli {

class UsedLines {
  public:
    void Add(const WorkingInvoiceLine& line);
    // Each line kept, in the order added; false when the scratch file could
    // not keep them all (the disk may be full) or they cannot be read back.
    bool ForEach(const std::function<void(const WorkingInvoiceLine&)>& each);

  private:
    TempFile file_;
    std::string record_;  // the record being written, its room kept
    std::size_t count_ = 0;
};

}  // namespace corvella::cli
