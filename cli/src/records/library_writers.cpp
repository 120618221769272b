/*
 * Joins each entry of the library's record table to a function that takes its fields as a list of
 * strings, so that callers can drive any record type the same way. The two tables are matched by
 * position, which is checked at compile time, and merged into one constant array. Both public
 * functions hand out that array's own elements, so the pointers stay valid for the whole run.
 */
#include "records/library_writers.h"

#include <array>

#include "corvella.h"

namespace corvella::cli {

namespace {

using Arguments = std::vector<std::string>;
using Writer = std::int32_t (*)(const Arguments& arguments);

// There is no bounds check: the caller must pass as many arguments as the type has fields. The
// pointer lives only as long as the vector's string is unchanged.
const char* Arg(const Arguments& a, std::size_t i) { return a[i].c_str(); }

struct CodeAndWriter {
    std::string_view code;
    Writer write;
};

// The library's writer of every record type, in the order of its record
// table (checked below, at compile time).
constexpr CodeAndWriter kWriters[] = {
    {"0000", [](const Arguments& a) { return Registro0000(Arg(a, 0), Arg(a, 1), Arg(a, 2)); }},
    {"0001", [](const Arguments& a) { return Registro0001(Arg(a, 0)); }},
    {"0010",
     [](const Arguments& a) {
         return Registro0010(Arg(a, 0), Arg(a, 1), Arg(a, 2), Arg(a, 3), Arg(a, 4), Arg(a, 5), Arg(a, 6));
     }},
    {"0990", [](const Arguments&) { return Registro0990(); }},
    {"5001", [](const Arguments&) { return Registro5001(); }},
    {"5020",
     [](const Arguments& a) {
         return Registro5020(Arg(a, 0), Arg(a, 1), Arg(a, 2), Arg(a, 3), Arg(a, 4), Arg(a, 5), Arg(a, 6),
                             Arg(a, 7));
     }},
    {"5990", [](const Arguments&) { return Registro5990(); }},
    {"9001", [](const Arguments&) { return Registro9001(); }},
    {"9900", [](const Arguments&) { return Registro9900(); }},
    {"9990", [](const Arguments&) { return Registro9990(); }},
    {"9999", [](const Arguments&) { return Registro9999(); }},
};

constexpr bool WritersFollowTheTable() {
    // The sizes are compared first, so the loop below cannot index past the end of kWriters.
    if (std::size(kWriters) != corvella::kRecordTypeCount) return false;
    for (std::size_t i = 0; i < corvella::kRecordTypeCount; ++i) {
        if (kWriters[i].code != corvella::kRecordTypes[i].Code) return false;
    }
    return true;
}
static_assert(WritersFollowTheTable(), "one writer per record type, in the record table's order");

constexpr std::array<LibraryWriter, corvella::kRecordTypeCount> BuildTypes() {
    std::array<LibraryWriter, corvella::kRecordTypeCount> types{};
    for (std::size_t i = 0; i < corvella::kRecordTypeCount; ++i) {
        // A reference, not a copy: its address is stored in the result and must be that of the
        // library's table entry.
        const corvella::RecordType& layout = corvella::kRecordTypes[i];
        types[i] =
            LibraryWriter{layout.Code, layout.HostFields(), layout.Computed, &layout, kWriters[i].write};
    }
    return types;
}

constexpr std::array<LibraryWriter, corvella::kRecordTypeCount> kTypes = BuildTypes();

}  // namespace

std::span<const LibraryWriter> LibraryWriters() { return kTypes; }

const LibraryWriter* FindLibraryWriter(std::string_view code) {
    // The index comes from the library's table and fits kTypes because both have the same order.
    const auto index = corvella::RecordTypeIndex(code);
    return index ? &kTypes[*index] : nullptr;
}

}  // namespace corvella::cli
