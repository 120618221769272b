/*
 * Ties each record code to its field layout and to the library function that writes it. Callers
 * look a type up by code, then pass its fields to the stored writer, whose result comes back
 * unchanged.
 */
#include "record_table.h"

#include <array>

#include "corvella.h"

namespace corvella::cli {

namespace {

// The host fields of a record type, from the library's layout table.
constexpr std::span<const FieldLayout> FieldsOf(std::string_view code) {
    // An unknown code gives an empty span rather than an error, so a mistyped code below would
    // still compile and leave its type without fields.
    for (const corvella::RecordFields& record : corvella::kRecordFields) {
        if (record.code == code) return record.fields;
    }
    return {};
}

constexpr auto k0000 = FieldsOf("0000");
constexpr auto k0001 = FieldsOf("0001");
constexpr auto k0010 = FieldsOf("0010");
constexpr auto k5020 = FieldsOf("5020");

// Does not check the index: the caller must supply every field the writer reads, eight for 5020.
// The pointer lasts only as long as the string in a.
const char* Arg(const std::vector<std::string>& a, std::size_t i) { return a[i].c_str(); }

const std::array<RecordType, 11> kRecordTypes = {{
    {"0000", k0000, false,
     [](const std::vector<std::string>& a) { return Registro0000(Arg(a, 0), Arg(a, 1), Arg(a, 2)); }},
    {"0001", k0001, false, [](const std::vector<std::string>& a) { return Registro0001(Arg(a, 0)); }},
    {"0010", k0010, false,
     [](const std::vector<std::string>& a) {
         return Registro0010(Arg(a, 0), Arg(a, 1), Arg(a, 2), Arg(a, 3), Arg(a, 4), Arg(a, 5), Arg(a, 6));
     }},
    {"0990", {}, true, [](const std::vector<std::string>&) { return Registro0990(); }},
    {"5001", {}, false, [](const std::vector<std::string>&) { return Registro5001(); }},
    {"5020", k5020, false,
     [](const std::vector<std::string>& a) {
         return Registro5020(Arg(a, 0), Arg(a, 1), Arg(a, 2), Arg(a, 3), Arg(a, 4), Arg(a, 5), Arg(a, 6),
                             Arg(a, 7));
     }},
    {"5990", {}, true, [](const std::vector<std::string>&) { return Registro5990(); }},
    {"9001", {}, false, [](const std::vector<std::string>&) { return Registro9001(); }},
    {"9900", {}, true, [](const std::vector<std::string>&) { return Registro9900(); }},
    {"9990", {}, true, [](const std::vector<std::string>&) { return Registro9990(); }},
    {"9999", {}, true, [](const std::vector<std::string>&) { return Registro9999(); }},
}};

}  // namespace

std::span<const RecordType> RecordTypes() { return kRecordTypes; }

// Needs the exact code, so "10" does not find "0010"; an unknown one gives null. The pointer leads
// into the constant table and is not the caller's to free.
const RecordType* FindRecordType(std::string_view code) {
    for (const RecordType& type : kRecordTypes) {
        if (type.code == code) return &type;
    }
    return nullptr;
}

}  // namespace corvella::cli
