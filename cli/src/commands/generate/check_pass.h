// generate's check pass: every row of the items file read, every item
// composed as it will be written and put through the item rules, so that
// each problem and warning is known before anything is written. The
// composed items wait in a spool for the write pass (write_pass.h), which
// takes them with ForEachCheckedItem.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/finding.h"
#include "commands/generate/generate_command.h"
#include "input/item_reader.h"
#include "output/warning_log.h"
#include "records/record_composer.h"
#include "records/record_spool.h"
#include "text/text_stream.h"

namespace corvella::cli {

struct ItemsCheck {
    std::vector<Finding> problems;  // when not empty, nothing may be written
    std::size_t items = 0;          // the items checked, all of them composed
    std::unique_ptr<RecordSpool> spool;
    // Every item is in the spool, ready to be read from the start. When the
    // scratch file could not take them all (a full temporary folder), the
    // writing pass reads the items file again instead.
    bool spooled = false;
    DecimalMark mark = DecimalMark::Auto;  // the file's, for reading it again
    bool foreign_header = false;           // the header has none of the items' columns
};

// Reads the items from stream (the whole file), adding every warning to
// warnings and showing the notes on stderr.
ItemsCheck CheckItems(const GenerateOptions& options, TextStream& stream, const NcmCodes& ncm_codes,
                      WarningLog& warnings);

// The write pass's items: each item the check composed, in file order, to
// each. From the spool, or read again from stream (rewound) and
// composed as the check did. Nothing when all went to each; otherwise why
// not (then fewer went).
std::optional<Finding> ForEachCheckedItem(const GenerateOptions& options, ItemsCheck& check,
                                          TextStream& stream, const NcmCodes& ncm_codes,
                                          const std::function<void(ComposedItem&)>& each);

}  // namespace corvella::cli
