// Codes looked up in the reference files of the input directory.
//
// Each file is read once into a set of its keys and kept for the session.
// Every lookup first checks the file's identity on disk (device, inode,
// size, modification and change times), and reads it again when any of
// them moved, so a file rewritten or replaced between two calls answers in
// its new form, as if it were read on every call.
#include "reference_tables.h"

#include <algorithm>
#include <optional>

#include "context.h"
#include "reference_file.h"

namespace corvella {

namespace {

struct TableLayout {
    std::string SessionState::*path;
    std::size_t key_width;
    bool trim_key;
};

// Indexed by TableIndex.
constexpr TableLayout kTableLayouts[kTableCount] = {
    {&SessionState::CfopPath, 4, false},
    {&SessionState::NcmPath, 8, false},
    {&SessionState::PaisPath, 4, true},
    {&SessionState::MunicipioPath, 7, false},
};
static_assert(std::all_of(std::begin(kTableLayouts), std::end(kTableLayouts),
                          [](const TableLayout& layout) {
                              return layout.key_width <= KeySet::kMaxKeyLength;
                          }),
              "every key fits a KeySet");

std::optional<ReferenceTable>& CachedTable(TableIndex index) { return Ctx().references[index]; }

// The first width characters of line, carriage returns left out: a carriage
// return is never part of a line, wherever it stands.
std::string_view KeyOf(std::string_view line, std::size_t width, std::string& scratch) {
    const std::size_t cr = line.find('\r');
    if (cr == std::string_view::npos || cr >= width) return line.substr(0, width);
    scratch.clear();
    for (char c : line) {
        if (scratch.size() == width) break;
        if (c != '\r') scratch.push_back(c);
    }
    return scratch;
}

// Lines of text, counted with the C library's fast search for LF.
std::size_t LineCount(std::string_view text) {
    std::size_t lines = 1;
    for (std::size_t at = text.find('\n'); at != std::string_view::npos; at = text.find('\n', at + 1))
        ++lines;
    return lines;
}

// A data line's key is its first key_width characters.
KeySet ParseKeys(std::string_view contents, const TableLayout& layout) {
    KeySet keys;
    keys.Reserve(LineCount(contents));
    std::string scratch;
    ForEachReferenceLine(contents, [&](std::string_view line) {
        std::string_view key = KeyOf(line, layout.key_width, scratch);
        if (layout.trim_key) key = TrimBlanksAndControls(key);
        keys.Add(key);
    });
    keys.Seal();
    return keys;
}

// The table for the file as it is now, or nothing when it cannot be read.
const ReferenceTable* CurrentTable(TableIndex index) {
    const TableLayout& layout = kTableLayouts[index];
    std::optional<ReferenceTable>& cached = CachedTable(index);
    const std::string& path = Session().*layout.path;
    const std::optional<platform::FileIdentity> identity = platform::IdentifyFile(path);
    if (!identity) {
        cached.reset();
        return nullptr;
    }
    if (cached && cached->identity == *identity && cached->path == path) return &*cached;

    cached.reset();
    std::string contents;
    if (!platform::ReadWholeFile(path, contents)) return nullptr;
    cached = ReferenceTable{path, *identity, ParseKeys(contents, layout)};
    return &*cached;
}

std::uint8_t ReferenceLookup(const char* argument, TableIndex index) {
    return SerializedAnswer([&] { return ReferenceCodeExists(index, HostText(argument)); });
}

}  // namespace

bool ReferenceCodeExists(TableIndex index, std::string_view argument) {
    if (!RequireSession()) return false;
    std::string_view key = argument;
    if (!key.empty()) key.remove_suffix(1);  // the field separator, whatever it is
    try {
        const ReferenceTable* table = CurrentTable(index);
        return table != nullptr && table->keys.Contains(key);
    } catch (...) {
        // Out of memory on a huge file: the code is simply not found.
        CachedTable(index).reset();
        return false;
    }
}

void DropReferenceTables() {
    for (int index = 0; index < kTableCount; ++index) CachedTable(static_cast<TableIndex>(index)).reset();
}

}  // namespace corvella

extern "C" {

CORVELLA_API uint8_t CORVELLA_CALL vCOD_CFOP(const char* cfop) {
    return corvella::ReferenceLookup(cfop, corvella::kCfopTable);
}

CORVELLA_API uint8_t CORVELLA_CALL vCOD_NCM(const char* ncm) {
    return corvella::ReferenceLookup(ncm, corvella::kNcmTable);
}

CORVELLA_API uint8_t CORVELLA_CALL vCOD_PAIS(const char* country) {
    return corvella::ReferenceLookup(country, corvella::kPaisTable);
}

CORVELLA_API uint8_t CORVELLA_CALL vCod_Municipio(const char* municipality) {
    return corvella::ReferenceLookup(municipality, corvella::kMunicipioTable);
}

}  // extern "C"
