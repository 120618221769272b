// The record types of the FCI layout as the program drives them, each with
// the library's facts of its type (from its record table) and the library's
// writer that takes its fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "record_table.h"

namespace corvella::cli {

using corvella::FieldFormat;
using corvella::FieldLayout;

// A field's width as a byte count.
inline std::size_t WidthOf(const FieldLayout& layout) { return static_cast<std::size_t>(layout.Width); }

struct LibraryWriter {
    std::string_view code;
    // The fields the host passes; empty for the records whose values the
    // library computes or that have none.
    std::span<const FieldLayout> fields;
    // The library computes this record's fields: values found in a file
    // are not passed on.
    bool computed;
    // The library's facts of the type (once-per-file rule, mandatory).
    const corvella::RecordType* layout;
    // Calls the writer with fields.size() arguments.
    std::int32_t (*write)(const std::vector<std::string>& arguments);
};

// Every record type, in file order.
std::span<const LibraryWriter> LibraryWriters();

// The type of code, or nullptr for a code the layout does not have.
const LibraryWriter* FindLibraryWriter(std::string_view code);

}  // namespace corvella::cli
