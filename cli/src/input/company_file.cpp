/*
 * Reads a company's details from key = value text and checks them, adding a problem for what is
 * wrong instead of stopping at the first. One key table ties each field to its accepted spellings,
 * and the reading, the required-value check and the control character notes all walk it. The steps
 * share a CompanyResult, and their order matters: the text is read first, then the codes are
 * normalised, because the value and municipality checks compare lengths and state codes exactly.
 * The municipality check also needs the table parsed from the reference bytes, and may replace
 * what the user wrote with the table's name.
 */
#include "input/company_file.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>

#include "corvella.h"
#include "language/translation.h"
#include "platform/cli_platform.h"
#include "record_table.h"
#include "reference_file.h"
#include "terminal/terminal_text.h"
#include "text/text_encoding.h"
#include "text/text_helpers.h"

namespace corvella::cli {

namespace {

std::string_view Trim(std::string_view s) { return Trimmed(s, " \t\r"); }

// A value may be quoted to keep blanks at its ends.
std::string_view Unquote(std::string_view value) {
    // The length test keeps a lone quote from counting as both the opening and the closing one.
    // Only the outer pair goes: quotes inside stay, and there are no escapes.
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        return value.substr(1, value.size() - 2);
    return value;
}

// The match is exact, so the key must already be in lower case. The pointer stays valid after the
// return, as it points into the table that CompanyKeys keeps for the whole run.
const CompanyKey* FindKey(std::string_view key) {
    for (const CompanyKey& entry : CompanyKeys()) {
        if (std::find(entry.names.begin(), entry.names.end(), key) != entry.names.end()) return &entry;
    }
    return nullptr;
}

}  // namespace

// Spellings must be in lower case, since a key is lowered before it is looked up. The first
// spelling of an entry is the one its problems and notes are filed under, whichever one the user
// wrote.
const std::vector<CompanyKey>& CompanyKeys() {
    static const std::vector<CompanyKey> keys = {
        {&Company::cnpj, {"cnpj"}, true, TrLater("The company's CNPJ")},
        {&Company::name, {"name", "nome", "razao_social"}, true, TrLater("The company's name")},
        {&Company::state_registration,
         {"state_registration", "inscricao_estadual", "ie"},
         true,
         TrLater("The company's state registration")},
        {&Company::address, {"address", "endereco"}, true, TrLater("The company's address")},
        {&Company::cep, {"cep", "postal_code"}, true, TrLater("The company's postal code (CEP)")},
        {&Company::municipality,
         {"municipality", "municipio"},
         true,
         TrLater("The company's municipality (name or IBGE code)")},
        {&Company::uf, {"uf", "state"}, true, TrLater("The company's state (UF)")},
        {&Company::layout,
         {"layout", "leiaute", "versao_leiaute"},
         false,
         TrLater("The layout version (1.0)")},
    };
    return keys;
}

// "cnpj: ...": each problem of a company value names its key, so that a
// form can show it at its field.
Finding ValueProblem(std::string_view key, std::string_view message) {
    Finding problem("company", std::string(message));
    problem.field = std::string(key);
    problem.shown = std::string(key) + ": " + std::string(message);
    return problem;
}

// A problem with a line of the company file.
Finding LineProblem(std::size_t line, std::string shown) {
    Finding problem("company", std::move(shown));
    problem.line = line;
    return problem;
}

void ReadCompanyText(std::string_view text, CompanyResult& result) {
    std::size_t line_number = 0;
    ForEachLine(text, [&](std::string_view raw, bool) {
        const std::string_view line = Trim(raw);
        // Counted before the skips below, so that blank lines and comments keep the reported
        // numbers in step with the file.
        ++line_number;
        // A [section] line is passed over, so keys under different sections all fill the same
        // company. Comment marks count only at the start of a line: in "name = A ; B" the value is
        // "A ; B".
        if (line.empty() || line.front() == '#' || line.front() == ';' || line.front() == '[') return;
        // The first equals sign splits the line, so a value may hold others.
        const auto equals = line.find('=');
        const std::string line_text = std::to_string(line_number);
        if (equals == std::string_view::npos) {
            result.problems.push_back(
                LineProblem(line_number, Fill(Tr("line {1}: expected key = value"), {line_text})));
            return;
        }
        const std::string key = AsciiLower(Trim(line.substr(0, equals)));
        const CompanyKey* entry = FindKey(key);
        if (entry == nullptr) {
            result.problems.push_back(
                LineProblem(line_number, Fill(Tr("line {1}: unknown key \"{2}\""), {line_text, key})));
            return;
        }
        // Blanks outside the quotes go before the quotes do, so those inside survive. A key given
        // again, even by another of its spellings, replaces the earlier value. An empty value is
        // accepted here and left to RequireCompanyFields.
        result.company.*(entry->field) = std::string(Unquote(Trim(line.substr(equals + 1))));
    });
}

// Must run before CheckCompanyValues and CheckMunicipality: " sp " becomes "SP", which the
// two-character test and the comparison with the table's states rely on.
void NormaliseCompanyCodes(Company& company) {
    for (std::string* code : {&company.cnpj, &company.state_registration}) *code = WithoutMarks(*code);
    for (std::string* code : {&company.cnpj, &company.uf, &company.state_registration}) {
        *code = AsciiUpper(Trim(*code));
    }
}

void RequireCompanyFields(CompanyResult& result) {
    for (const CompanyKey& entry : CompanyKeys()) {
        // Trimmed again because quotes can keep blanks: a value of "  " counts as missing.
        if (!entry.required || !Trim(result.company.*(entry.field)).empty()) continue;
        std::string keys;
        for (const std::string_view name : entry.names) {
            if (!keys.empty()) keys += Tr(" or ");
            keys.append("\"").append(name).append("\"");
        }
        result.problems.push_back(
            ValueProblem(entry.names.front(), Fill(Tr("no value: give the key {1} a value"), {keys})));
    }
}

// An empty CNPJ, postal code or state is passed over, as RequireCompanyFields already reports it.
// The layout is not a required key, so it is checked whatever it holds.
void CheckCompanyValues(CompanyResult& result) {
    const Company& company = result.company;
    // The validators take the values as the library's writers hand them over:
    // a formatted field, closed by its separator.
    if (!company.cnpj.empty() && (company.cnpj.size() != 14 || !vCNPJ(company.cnpj.c_str()))) {
        result.problems.push_back(ValueProblem(
            "cnpj",
            Fill(Tr("\"{1}\" is not a valid CNPJ (14 characters whose last two are its check digits)"),
                 {company.cnpj})));
    }
    // Only this copy is cut to its digits, so "01310-100" is tested as 01310100 while the company
    // keeps the text as written.
    std::string cep;
    for (const char c : company.cep) {
        if (corvella::IsNumericChar(c)) cep += c;
    }
    if (!company.cep.empty() && (cep.size() != 8 || !vCEP((cep + "|").c_str()))) {
        result.problems.push_back(
            ValueProblem("cep", Fill(Tr("\"{1}\" is not a postal code of 8 digits"), {company.cep})));
    }
    if (!company.uf.empty() && (company.uf.size() != 2 || !vUF((company.uf + "|").c_str()))) {
        result.problems.push_back(ValueProblem(
            "uf", Fill(Tr("\"{1}\" is not a Brazilian state code (SP, BA, ... or EX)"), {company.uf})));
    }
    if (!vCod_Leiaute(company.layout.c_str())) {
        result.problems.push_back(ValueProblem(
            "layout", Fill(Tr("\"{1}\" is not a layout version the FCI knows (1.0)"), {company.layout})));
    }
}

namespace {

// A name folded for comparison: lower case, without accents, single blanks.
std::string Folded(std::string_view utf8) {
    // Decomposing splits an accented letter into its base letter and a combining mark, which the
    // loop then drops: "São  Paulo" becomes "sao paulo". When the text cannot be normalised it is
    // folded as it stands, and composed accents remain.
    const std::string text =
        platform::Normalise(utf8, platform::NormalForm::Decomposed).value_or(std::string(utf8));
    std::string out;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const auto byte = static_cast<unsigned char>(text[at]);
        // Combining diacritical marks, U+0300 to U+036F: 0xCC 0x80 to 0xCD 0xAF.
        if ((byte == 0xCC || byte == 0xCD) && at + 1 < text.size()) {
            ++at;
            continue;
        }
        char c = text[at];
        c = AsciiLower(c);
        // Skips a blank at the start or after another blank; one left at the end is removed after
        // the loop.
        if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
        out += c;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// The fewest insertions, deletions and replacements that turn a into b, counted in bytes: "belem"
// and "betim" are 2 apart. A single row of the usual table is kept, so memory grows with b alone,
// but time with the product of both lengths.
std::size_t EditDistance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            // Saved before it is overwritten: it is the previous row's value here, and becomes the
            // diagonal of the next column.
            const std::size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

}  // namespace

// Only adds notes; the values themselves are left unchanged.
void NoteControlCharacters(const Company& company, std::vector<std::string>& notes) {
    // The free texts: a code with a control character is refused as invalid.
    for (const CompanyKey& key : CompanyKeys()) {
        if (key.field != &Company::name && key.field != &Company::address) continue;
        const std::string& value = company.*(key.field);
        const bool control = std::any_of(value.begin(), value.end(), [](char c) {
            // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and pass for a
            // control character without this cast.
            const auto byte = static_cast<unsigned char>(c);
            return byte < 0x20 || byte == 0x7F;
        });
        if (control)
            notes.push_back(
                Fill(Tr("{1} \"{2}\" holds control characters (a tab, a line break...), which the "
                        "file cannot hold: they are left out"),
                     {std::string(key.names.front()), OnOneLine(Quoted(value))}));
    }
}

std::vector<Municipality> ReadMunicipalities(std::string_view bytes) {
    const std::string text =
        DetectEncoding(bytes) == Encoding::Utf8 ? std::string(bytes) : Cp1252ToUtf8(bytes);
    std::vector<Municipality> table;
    ForEachReferenceLine(text, [&table](std::string_view line) {
        line = WithoutTrailingCarriageReturn(line);
        const auto first = line.find(';');
        // With no first separator the search starts at npos and finds nothing; adding 1 to npos
        // would wrap round to 0. Lines with fewer than two separators are skipped, and the third
        // part takes all the rest of the line.
        const auto second = line.find(';', first == std::string_view::npos ? first : first + 1);
        if (first == std::string_view::npos || second == std::string_view::npos) return;
        table.push_back({std::string(line.substr(0, first)),
                         std::string(line.substr(first + 1, second - first - 1)),
                         std::string(Trim(line.substr(second + 1)))});
    });
    return table;
}

// Digits are looked up as a code, anything else as a name within the company's state. A match
// leaves the table's own spelling in the company; a failure adds a problem and leaves the value as
// given.
void CheckMunicipality(CompanyResult& result, const std::vector<Municipality>& table,
                       std::vector<std::string>& notes) {
    Company& company = result.company;
    // Without a state or a table there is nothing to compare with, so no problem is added.
    if (company.municipality.empty() || company.uf.empty() || table.empty()) return;
    const std::string given = std::string(Trim(company.municipality));
    if (IsDigitString(given)) {
        for (const Municipality& entry : table) {
            if (entry.code != given) continue;
            if (entry.uf != company.uf) {
                result.problems.push_back(ValueProblem(
                    "municipality",
                    Fill(Tr("{1} is {2} ({3}), not in {4}"), {given, entry.name, entry.uf, company.uf})));
                return;
            }
            notes.push_back(Fill(Tr("municipality {1} written as its name, {2}"), {given, entry.name}));
            company.municipality = entry.name;
            return;
        }
        result.problems.push_back(
            ValueProblem("municipality", Fill(Tr("{1} is no IBGE code of municipio.res"), {Quoted(given)})));
        return;
    }
    const std::string folded = Folded(given);
    // No municipality's name is longer than a few dozen letters: a longer
    // text gets no suggestions (their cost grows with its length).
    constexpr std::size_t kLongestName = 100;
    // Holds pointers into the caller's table, which must not change while they are in use. An
    // exact match returns from the loop, so these serve only when no name matched.
    std::vector<std::pair<std::size_t, const Municipality*>> nearest;
    for (const Municipality& entry : table) {
        if (entry.uf != company.uf) continue;
        const std::string name = Folded(entry.name);
        if (name == folded) {
            company.municipality = entry.name;
            return;
        }
        if (folded.size() <= kLongestName) nearest.emplace_back(EditDistance(folded, name), &entry);
    }
    // Ordered by distance alone, so names equally far away may come in any order.
    std::sort(nearest.begin(), nearest.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string suggestions;
    for (std::size_t i = 0; i < nearest.size() && i < 3; ++i) {
        suggestions += (i == 0 ? "" : ", ") + nearest[i].second->name;
    }
    // Suggestions are empty when the name was too long to compare or the table has no entry for
    // that state.
    result.problems.push_back(ValueProblem(
        "municipality",
        suggestions.empty()
            ? Fill(Tr("\"{1}\" is not a municipality of {2} in municipio.res"), {Quoted(given), company.uf})
            : Fill(Tr("\"{1}\" is not a municipality of {2} in municipio.res; the nearest: {3}"),
                   {Quoted(given), company.uf, suggestions})));
}

}  // namespace corvella::cli
