// The protocol every record writer follows: guard, header line, formatted
// fields, one-per-file rule, the record's own checks, then the line goes to
// the FCI file or the record's diagnostics go to the error file.
#pragma once

#include <initializer_list>
#include <span>

#include "context.h"
#include "layout.h"

namespace corvella {

enum class OneOnlyRule {
    None,                       // any number per file
    Reject,                     // a second accepted record is an error
    RejectWhenOccurrenceIsOne,  // as Reject, when the table says "1"
    Observe,                    // a second record is only noted
};

using FormattedFields = std::span<const std::string_view>;
// A record's own checks; they add to the record's ErrorList (or ObservationList).
using RecordChecks = void (*)(Record& record, FormattedFields fields);

struct RecordLayout {
    std::string_view code;
    std::string_view header;  // first line of the record's log; empty for none
    std::size_t label_width;
    std::span<const FieldLayout> fields;
    OneOnlyRule one_only;
    RecordChecks checks;  // may be null
};

// Runs the whole protocol for one record; 0 written, -1 rejected or no session.
std::int32_t WriteRecord(const RecordLayout& layout, std::initializer_list<std::string_view> values);

// Formats one field as its layout says at out (room for value.size() + 1),
// logged with its label padded to label_width; answers the formatted field.
std::string_view FormatField(Record& record, std::string_view value, char* out, const FieldLayout& field,
                             std::size_t label_width);

// Sum of OkCount over the record types of one block ("" for every type).
std::int64_t AcceptedLines(std::string_view block);

}  // namespace corvella
