#include "company_file.h"

#include <algorithm>

namespace corvella::cli {

namespace {

std::string_view Trim(std::string_view s) {
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

// A value may be quoted to keep blanks at its ends.
std::string_view Unquote(std::string_view value) {
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        return value.substr(1, value.size() - 2);
    return value;
}

std::string Lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return out;
}

const CompanyKey* FindKey(std::string_view key) {
    for (const CompanyKey& entry : CompanyKeys()) {
        if (std::find(entry.names.begin(), entry.names.end(), key) != entry.names.end()) return &entry;
    }
    return nullptr;
}

}  // namespace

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
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++line_number;
        if (line.empty() || line.front() == '#' || line.front() == ';' || line.front() == '[') continue;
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
        result.company.*(entry->field) = std::string(Unquote(Trim(line.substr(equals + 1))));
    }
}

void RemoveCodePunctuation(Company& company) {
    for (std::string* code : {&company.cnpj, &company.state_registration}) {
        std::erase_if(*code, [](char c) { return c == '.' || c == '/' || c == '-' || c == ' '; });
    }
}

void RequireCompanyFields(CompanyResult& result) {
    for (const CompanyKey& entry : CompanyKeys()) {
        if (entry.required && Trim(result.company.*(entry.field)).empty()) {
            result.problems.push_back("no value for " + std::string(entry.names.front()) + " (key " +
                                      std::string(entry.names.front()) + " or " +
                                      std::string(entry.names[1]) + ")");
        }
    }
}

}  // namespace corvella::cli
