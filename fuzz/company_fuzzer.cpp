// The company file on any bytes, read as generate reads it: as text (its
// encoding found), its "key = value" lines, the required keys, the codes
// normalised and checked with the library's validators, the municipality
// against a small table. Rules checked: the codes normalised carry no
// separators; a municipality accepted is one of the table's names.
#include <algorithm>
#include <string>

#include "input/company_file.h"
#include "input/input_file.h"
#include "reader_fuzzing.h"
#include "text/input_limits.h"

namespace {

using namespace corvella::cli;
using fuzzing::Require;

const std::vector<Municipality>& Table() {
    static const std::vector<Municipality> table = ReadMunicipalities(
        "3549904;S\xC3\xA3o Jos\xC3\xA9 dos Campos;SP\n3550308;S\xC3\xA3o Paulo;SP\n3304557;Rio de "
        "Janeiro;RJ\n");
    return table;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto file =
        fuzzing::ScratchFile("company.ini", std::string_view(reinterpret_cast<const char*>(data), size));
    auto text = ReadTextFile(file, std::nullopt, limits::kCompanyFileBytes);
    if (std::holds_alternative<Failure>(text)) return 0;
    Require(fuzzing::IsUtf8(std::get<TextFile>(text).text), "the text is UTF-8");
    CompanyResult result;
    ReadCompanyText(std::get<TextFile>(text).text, result);
    NormaliseCompanyCodes(result.company);
    RequireCompanyFields(result);
    CheckCompanyValues(result);
    std::vector<std::string> notes;
    const std::string given = result.company.municipality;
    CheckMunicipality(result, Table(), notes);
    Require(result.company.cnpj.find_first_of("./- ") == std::string::npos, "the CNPJ is bare");
    if (result.company.municipality != given) {
        const bool known = std::any_of(Table().begin(), Table().end(), [&](const Municipality& entry) {
            return entry.name == result.company.municipality;
        });
        Require(known, "a municipality changed is one of the table's");
    }
    return 0;
}
