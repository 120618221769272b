// Checks of item values that the library does not make: the GTIN's check
// digit, and the import-content coefficient against the two values it comes
// from. They produce warnings (errors with --strict).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "input/item_reader.h"

namespace corvella::cli {

struct ItemWarning {
    std::size_t line = 0;  // CSV line of the item
    std::string message;
    const char* code;  // its kind, for a program and for counting (output/warning_log.cpp names them)
};

// The GS1 check digit (mod 10) that the digits before the last one call for.
int GtinCheckDigit(std::string_view digits_without_check);

// Why a GTIN is not valid; nothing when it is (an empty GTIN is: the
// merchandise has none).
std::optional<std::string> GtinProblem(std::string_view gtin);

std::vector<ItemWarning> CheckItem(const Item& item);

}  // namespace corvella::cli
