// What a table's column holds, as its header names it, for the readers that
// turn a workbook's sheet into the CSV the table readers read: a number or a
// code takes no date, boolean or error; a coefficient takes a percentage as
// such.
#pragma once

#include <functional>
#include <optional>
#include <string_view>

namespace corvella::cli {

enum class ColumnUse { Text, Number, Code, Coefficient };

// The use of the column a header names; nothing for a column not read (a
// row is kept only up to its last column read).
using ColumnUseOf = std::function<std::optional<ColumnUse>(std::string_view header)>;

}  // namespace corvella::cli
