// Any bytes to every validator. The input is split at NUL bytes into
// arguments; each argument goes to each validator (vInscEst takes two), the
// reference lookups inside a session over small reference files.
//
// Besides not crashing, the answers must keep these rules: every answer is
// 0 or 1; vInscEst accepts everything; vMovimento and vInd_tipo_operacao
// share one rule; vUF ignores letter case; vCPF reads only digits and
// commas; a reference lookup ignores the last character of its argument;
// a lookup inside a session shows no message.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "corvella.h"
#include "fuzz_input.h"
#include "session_harness.h"

namespace {

[[noreturn]] void Broken(const char* rule) {
    std::fprintf(stderr, "validator rule broken: %s\n", rule);
    std::abort();
}

void Require(bool holds, const char* rule) {
    if (!holds) Broken(rule);
}

std::string UpperAscii(std::string text) {
    for (char& c : text) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return text;
}

std::string KeepNumeric(const std::string& text) {
    std::string kept;
    for (char c : text) {
        if ((c >= '0' && c <= '9') || c == ',') kept.push_back(c);
    }
    return kept;
}

using Lookup = uint8_t (*)(const char*);
constexpr Lookup kReferenceLookups[] = {vCOD_CFOP, vCOD_NCM, vCOD_PAIS, vCod_Municipio};
using Check = uint8_t (*)(const char*);
constexpr Check kDomainChecks[] = {vCPF,
                                   vCNPJ,
                                   vUF,
                                   vCEP,
                                   vCod_Leiaute,
                                   vInd_tipo_transporte,
                                   vInd_origem_processo,
                                   vInd_origem,
                                   vInd_tipo_operacao,
                                   vMovimento};

struct OpenSession {
    robustness::SessionDirectories dirs;
    robustness::MessageCapture messages;
    OpenSession() {
        if (Inicia_FCI(dirs.output.c_str(), dirs.input.c_str()) != 0) Broken("session start");
    }
};

void CheckOne(const std::string& argument) {
    const char* text = argument.c_str();
    for (Check check : kDomainChecks) Require(check(text) <= 1, "answer is 0 or 1");
    Require(vMovimento(text) == vInd_tipo_operacao(text), "vMovimento and vInd_tipo_operacao agree");
    Require(vUF(text) == vUF(UpperAscii(argument).c_str()), "vUF ignores case");
    Require(vCPF(text) == vCPF(KeepNumeric(argument).c_str()), "vCPF reads digits and commas only");
    for (Lookup lookup : kReferenceLookups) {
        const uint8_t answer = lookup(text);
        Require(answer <= 1, "lookup answers 0 or 1");
        if (!argument.empty()) {
            const std::string with_bar = argument.substr(0, argument.size() - 1) + "|";
            Require(lookup(with_bar.c_str()) == answer, "lookup ignores the last character");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static OpenSession session;
    fuzzing::FuzzInput input(data, size);
    std::vector<std::string> arguments;
    do {
        arguments.push_back(input.Text());
    } while (!input.empty());
    for (const std::string& argument : arguments) CheckOne(argument);
    for (std::size_t i = 0; i + 1 < arguments.size(); ++i) {
        Require(vInscEst(arguments[i].c_str(), arguments[i + 1].c_str()) == 1, "vInscEst accepts all");
    }
    Require(vInscEst(nullptr, nullptr) == 1, "vInscEst accepts NULL");
    Require(session.messages.Take().empty(), "validators inside a session show nothing");
    return 0;
}
