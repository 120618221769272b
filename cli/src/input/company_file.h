// The company's data for records 0000 and 0010, from a small "key = value"
// file (UTF-8 text after decoding; "#" or ";" starts a comment line).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/finding.h"

namespace corvella::cli {

struct Company {
    std::string cnpj;
    std::string name;
    std::string state_registration;
    std::string address;
    std::string cep;
    std::string municipality;
    std::string uf;
    std::string layout = "1.0";
};

// A company field, the keys that name it (English, then Portuguese),
// whether it must be given, and what it is (for the help, to be translated).
struct CompanyKey {
    std::string Company::*field;
    std::vector<std::string_view> names;
    bool required;
    const char* about;
};
const std::vector<CompanyKey>& CompanyKeys();

struct CompanyResult {
    Company company;
    std::vector<Finding> problems;  // with their line numbers or keys
};

// Reads the file's keys into company, which may already hold values given
// another way; unknown keys and lines without "=" are problems.
void ReadCompanyText(std::string_view text, CompanyResult& result);

// Problems for the required fields that are still empty, naming the keys
// that give them.
void RequireCompanyFields(CompanyResult& result);

// The CNPJ and the state registration without the dots, slashes, hyphens and
// blanks they are usually written with (the FCI carries them bare, and a
// punctuated CNPJ would not fit its 14 characters), and the codes the layout
// holds in upper case (the CNPJ's letters, the state, ISENTO) upper-cased.
void NormaliseCompanyCodes(Company& company);

// A note for each free text (the name, the address) that holds control characters (a tab, a line
// break, an escape), which no field of the file may: the library takes them
// out, and the user is told rather than finding the name changed.
void NoteControlCharacters(const Company& company, std::vector<std::string>& notes);

// A municipality of the reference table municipio.res.
struct Municipality {
    std::string code;  // IBGE, seven digits
    std::string name;  // UTF-8
    std::string uf;
};

// The municipalities of a municipio.res file (Windows-1252 or UTF-8).
std::vector<Municipality> ReadMunicipalities(std::string_view bytes);

// The municipality checked against the table, for its state: a name is
// matched ignoring case and accents and written as the table has it; an
// IBGE code is written as its name (with a note). A name the table lacks is
// a problem that suggests the nearest names of the state.
void CheckMunicipality(CompanyResult& result, const std::vector<Municipality>& table,
                       std::vector<std::string>& notes);

// Problems of the values the library would reject, judged by the library's
// own validators (CNPJ check digits, numeric or alphanumeric; CEP; state;
// layout version), so that a bad company file stops before anything is
// written. Empty values are left to RequireCompanyFields.
void CheckCompanyValues(CompanyResult& result);

}  // namespace corvella::cli
