// Codes looked up in the reference files of the input directory.
//
// Each file is read once into a set of its keys and kept for the session.
// Every lookup first checks the file's identity on disk (device, inode,
// size, modification and change times), and reads it again when any of
// them moved, so a file rewritten or replaced between two calls answers in
// its new form, as if it were read on every call.
#include <optional>
#include <unordered_set>

#include "context.h"

namespace corvella {

namespace {

struct TableLayout {
    std::string SessionState::*path;
    std::size_t key_width;
    bool trim_key;
};

constexpr TableLayout kCfop{&SessionState::CfopPath, 4, false};
constexpr TableLayout kNcm{&SessionState::NcmPath, 8, false};
constexpr TableLayout kPais{&SessionState::PaisPath, 4, true};
constexpr TableLayout kMunicipio{&SessionState::MunicipioPath, 7, false};

std::optional<ReferenceTable>& CachedTable(TableIndex index) { return Ctx().references[index]; }

// Lines end at LF and carriage returns are no part of them; character 26
// ends the file; line 1 is a header; a data line's key is its first
// key_width characters.
std::unordered_set<std::string> ParseKeys(std::string_view contents, const TableLayout& layout) {
    if (const std::size_t eof = contents.find('\x1A'); eof != std::string_view::npos) {
        contents = contents.substr(0, eof);
    }
    std::unordered_set<std::string> keys;
    bool header = true;
    while (!contents.empty()) {
        const std::size_t end = contents.find('\n');
        std::string_view line = contents.substr(0, end);
        contents = end == std::string_view::npos ? std::string_view{} : contents.substr(end + 1);
        if (header) {
            header = false;
            continue;
        }
        // A carriage return is never part of a line, wherever it stands.
        std::string without_returns;
        if (line.find('\r') != std::string_view::npos) {
            without_returns.assign(line);
            std::erase(without_returns, '\r');
            line = without_returns;
        }
        std::string_view key = line.substr(0, layout.key_width);
        if (layout.trim_key) key = TrimBlanksAndControls(key);
        keys.emplace(key);
    }
    return keys;
}

// The table for the file as it is now, or nothing when it cannot be read.
const ReferenceTable* CurrentTable(TableIndex index, const TableLayout& layout) {
    std::optional<ReferenceTable>& cached = CachedTable(index);
    const std::string& path = Session().*layout.path;
    const std::optional<platform::FileIdentity> identity = platform::IdentifyFile(path);
    if (!identity) {
        cached.reset();
        return nullptr;
    }
    if (cached && cached->path == path && cached->identity == *identity) return &*cached;

    cached.reset();
    std::string contents;
    if (!platform::ReadWholeFile(path, contents)) return nullptr;
    cached = ReferenceTable{path, *identity, ParseKeys(contents, layout)};
    return &*cached;
}

bool ReferenceLookupSerialized(const char* argument, TableIndex index, const TableLayout& layout) {
    if (!RequireSession()) return false;
    std::string_view key = HostText(argument);
    if (!key.empty()) key.remove_suffix(1);  // the field separator, whatever it is
    try {
        const ReferenceTable* table = CurrentTable(index, layout);
        return table != nullptr && table->keys.count(std::string(key)) > 0;
    } catch (...) {
        // Out of memory on a huge file: the code is simply not found.
        CachedTable(index).reset();
        return false;
    }
}

std::uint8_t ReferenceLookup(const char* argument, TableIndex index, const TableLayout& layout) {
    return SerializedAnswer([&] { return ReferenceLookupSerialized(argument, index, layout); });
}

}  // namespace

void DropReferenceTables() {
    for (int index = 0; index < kTableCount; ++index) CachedTable(static_cast<TableIndex>(index)).reset();
}

}  // namespace corvella

extern "C" {

CORVELLA_API uint8_t CORVELLA_CALL vCOD_CFOP(const char* cfop) {
    return corvella::ReferenceLookup(cfop, corvella::kCfopTable, corvella::kCfop);
}

CORVELLA_API uint8_t CORVELLA_CALL vCOD_NCM(const char* ncm) {
    return corvella::ReferenceLookup(ncm, corvella::kNcmTable, corvella::kNcm);
}

CORVELLA_API uint8_t CORVELLA_CALL vCOD_PAIS(const char* country) {
    return corvella::ReferenceLookup(country, corvella::kPaisTable, corvella::kPais);
}

CORVELLA_API uint8_t CORVELLA_CALL vCod_Municipio(const char* municipality) {
    return corvella::ReferenceLookup(municipality, corvella::kMunicipioTable, corvella::kMunicipio);
}

}  // extern "C"
