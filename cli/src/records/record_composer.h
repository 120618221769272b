// The records of a complete FCI file for one company and its items, in the
// layout's order, with every host field ready for the library.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "base/finding.h"
#include "fci_cycle.h"
#include "input/company_file.h"
#include "input/item_reader.h"
#include "records/record_writer.h"
#include "text/text_encoding.h"

namespace corvella::cli {

// The standard text of record 0001 that the FCI layout prescribes. It shows
// whether a program reads the file with the right encoding.
inline constexpr std::string_view kStandardText0001 =
    "Texto em caracteres UTF-8: (d\xC3\xADgrafo BR)'\xC3\xA7\xC3\xA3o',(d\xC3\xADgrafo espanhol-enhe)"
    "'\xC3\xB1',(trema)'\xC3\x9C',(ordinais)'\xC2\xAA\xC2\xBA',(ligamento s+z alem\xC3\xA3o)'\xC3\x9F'.";

struct FciRecords {
    std::vector<PendingRecord> records;
    // A field that lost characters to its width (the record is still written).
    std::vector<Finding> cut_warnings;
    // A value that cannot be written (a character the output encoding lacks,
    // a number longer than its field): nothing may be written then.
    std::vector<Finding> problems;
};

// An item as its record 5020 will hold it, in its own text (UTF-8): each
// field cleaned and cut as it is written, so that fci-itens.csv shows what
// the FCI file has without reading the record back.
struct ComposedItem {
    std::string label;  // how to name it to a person: its file, line and code
    std::array<std::string, cycle::kItemFields> fields;
};

// The records of the file in three parts, so that items can be composed
// one at a time as they are read: the opening records (0000 to 0990 and
// 5001), one 5020 per item, and the closing records (5990 to 9999).
void ComposeOpening(const Company& company, Encoding encoding, FciRecords& out);
// The item's problems (a character the output encoding lacks, a number
// longer than its field) and cut warnings go to out. items_name names the
// items file in messages ("items.csv line 7").
ComposedItem ComposeItem(const Item& item, Encoding encoding, const std::string& items_name, FciRecords& out);
// The record 5020 of a composed item, its fields in the output encoding.
void ItemRecord(const ComposedItem& item, Encoding encoding, PendingRecord& record);
void ComposeClosing(FciRecords& out);

}  // namespace corvella::cli
