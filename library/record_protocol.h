// The protocol every record writer follows: guard, header line, formatted
// fields, one-per-file rule, the record's own checks, then the line goes to
// the FCI file or the record's diagnostics go to the error file.
#pragma once

#include <initializer_list>
#include <optional>
#include <span>

#include "context.h"
#include "formatter.h"
#include "output_files.h"
#include "record_table.h"

namespace corvella {

using FormattedFields = std::span<const std::string_view>;
// A record's own checks; they add to the record's ErrorList (or ObservationList).
using RecordChecks = void (*)(Record& record, FormattedFields fields);

// A writer: its record type (a position in kRecordTypes, whose facts it
// follows) and the checks of its own.
struct RecordLayout {
    std::size_t type;
    RecordChecks checks;  // may be null
};

// Runs the whole protocol for one record; 0 written, -1 rejected or no session.
std::int32_t WriteRecord(const RecordLayout& layout, std::initializer_list<std::string_view> values);

// Formats one field as its layout says at out (room for value.size() + 1),
// logged with its label padded to label_width; answers the formatted field.
std::string_view FormatField(Record& record, std::string_view value, char* out, const FieldLayout& field,
                             std::size_t label_width);

// Sum of OkCount over the record types of one block (nothing: every type).
std::int64_t AcceptedLines(std::optional<char> block);

}  // namespace corvella
