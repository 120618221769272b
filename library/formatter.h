// The field formatter: the character filters and the formatting of one
// field into a record's line, with its log line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "record.h"

namespace corvella {

// Character filters (the rules are in record_table.h) and the field formatter.
std::string StripInvalidChars(std::string_view s);
std::string KeepNumericChars(std::string_view s);
// Writes the field received from the host at out, cleaned, cut to width
// (noting an overflow in the record's observations) and closed with "|";
// logs it under label, padded with blanks to label_width; answers the
// formatted field, a view of out. out has room for received.size() + 1
// characters. received and out must outlive the record (its log points
// into both). Width 0 gives the empty field and no log line.
std::string_view FormatTextField(Record& record, std::string_view received, char* out, std::int32_t width,
                                 std::string_view label, std::size_t label_width = 0);
std::string_view FormatNumericField(Record& record, std::string_view received, char* out, std::uint8_t width,
                                    std::string_view label, std::size_t label_width = 0);

}  // namespace corvella
