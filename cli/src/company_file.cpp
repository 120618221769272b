/*
 * Fills a Company from "key = value" text and checks it, in separate steps that share one
 * CompanyResult. The table of keys drives both the reading and the test for required values. Codes
 * have to be normalised before they are checked, since the check counts characters. Reading and
 * checking add to the list of problems and carry on, so one pass can report several.
 */
#include "company_file.h"

#include <algorithm>

#include "corvella.h"
#include "layout.h"

namespace corvella::cli {

namespace {

// Returns a view into the caller's text, empty when there are only blanks. "\r" counts as a blank,
// which takes care of CRLF line ends.
std::string_view Trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

// A value may be quoted to keep blanks at its ends.
std::string_view Unquote(std::string_view value) {
    // The size test keeps a lone quote from serving as both opening and closing one. Only the
    // outer pair goes.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        return value.substr(1, value.size() - 2);
    return value;
}

// Changes ASCII letters only, whatever the locale, so the bytes of accented UTF-8 letters stay
// intact.
std::string Upper(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
    return out;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return out;
}

// Matches exactly, so the key must already be in lower case. The pointer leads into the static
// table and stays valid.
const CompanyKey* FindKey(std::string_view key) {
    for (const CompanyKey& entry : CompanyKeys()) {
        if (std::find(entry.names.begin(), entry.names.end(), key) != entry.names.end()) return &entry;
    }
    return nullptr;
}

}  // namespace

// Names must be in lower case to be found. The first name of each entry is the one that messages
// use.
const std::vector<CompanyKey>& CompanyKeys() {
    static const std::vector<CompanyKey> keys = {
        {&Company::cnpj, {"cnpj"}, true},
        {&Company::name, {"name", "nome", "razao_social"}, true},
        {&Company::state_registration, {"state_registration", "inscricao_estadual", "ie"}, true},
        {&Company::address, {"address", "endereco"}, true},
        {&Company::cep, {"cep", "postal_code"}, true},
        {&Company::municipality, {"municipality", "municipio"}, true},
        {&Company::uf, {"uf", "state"}, true},
        {&Company::layout, {"layout", "leiaute", "versao_leiaute"}, false},
    };
    return keys;
}

void ReadCompanyText(std::string_view text, CompanyResult& result) {
    std::size_t line_number = 0;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const std::string_view line = Trim(text.substr(0, end));
        // The case without a line end matters: npos + 1 wraps to 0, and the last line would be
        // read again forever.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Blank and comment lines count too, so the number in a message fits the file.
        ++line_number;
        if (line.empty() || line.front() == '#' || line.front() == ';' || line.front() == '[') continue;
        // Splits at the first "=", so "name = A=B" gives the value "A=B".
        const auto equals = line.find('=');
        const std::string where = "line " + std::to_string(line_number) + ": ";
        if (equals == std::string_view::npos) {
            result.problems.push_back(where + "expected key = value");
            continue;
        }
        const std::string key = Lower(Trim(line.substr(0, equals)));
        const CompanyKey* entry = FindKey(key);
        if (entry == nullptr) {
            result.problems.push_back(where + "unknown key \"" + key + "\"");
            continue;
        }
        // Blanks are trimmed before the quotes come off, so those inside the quotes survive. A
        // repeated key overwrites the earlier value.
        result.company.*(entry->field) = std::string(Unquote(Trim(line.substr(equals + 1))));
    }
}

void NormaliseCompanyCodes(Company& company) {
    for (std::string* code : {&company.cnpj, &company.state_registration}) {
        // "12.345.678/0001-95" shrinks from 18 characters to the 14 that the check expects.
        std::erase_if(*code, [](char c) { return c == '.' || c == '/' || c == '-' || c == ' '; });
    }
    for (std::string* code : {&company.cnpj, &company.uf, &company.state_registration}) {
        *code = Upper(Trim(*code));
    }
}

void RequireCompanyFields(CompanyResult& result) {
    for (const CompanyKey& entry : CompanyKeys()) {
        // A value of blanks alone, even a quoted one, counts as missing.
        if (!entry.required || !Trim(result.company.*(entry.field)).empty()) continue;
        std::string keys = "\"" + std::string(entry.names.front()) + "\"";
        for (std::size_t i = 1; i < entry.names.size(); ++i)
            keys += " or \"" + std::string(entry.names[i]) + "\"";
        result.problems.push_back("no value for " + std::string(entry.names.front()) + ": give the key " +
                                  keys + " a value");
    }
}

void CheckCompanyValues(CompanyResult& result) {
    const Company& company = result.company;
    // The validators take the values as the library's writers hand them over:
    // a formatted field, closed by its separator.
    if (!company.cnpj.empty() && (company.cnpj.size() != 14 || !vCNPJ(company.cnpj.c_str()))) {
        result.problems.push_back(
            "cnpj \"" + company.cnpj +
            "\" is not a valid CNPJ (14 characters whose last two are its check digits)");
    }
    // Gathers the digits in a copy: "12345-678" is checked as "12345678", while the company keeps
    // the value as given.
    std::string cep;
    for (const char c : company.cep) {
        if (corvella::IsNumericChar(c)) cep += c;
    }
    if (!company.cep.empty() && (cep.size() != 8 || !vCEP((cep + "|").c_str()))) {
        result.problems.push_back("cep \"" + company.cep + "\" is not a postal code of 8 digits");
    }
    if (!company.uf.empty() && (company.uf.size() != 2 || !vUF((company.uf + "|").c_str()))) {
        result.problems.push_back("uf \"" + company.uf +
                                  "\" is not a Brazilian state code (SP, BA, ... or EX)");
    }
    // Unlike the values above, an empty layout is not skipped here, because RequireCompanyFields
    // does not ask for one.
    if (!vCod_Leiaute(company.layout.c_str())) {
        result.problems.push_back("layout \"" + company.layout +
                                  "\" is not a layout version the FCI knows (1.0)");
    }
}

}  // namespace corvella::cli
