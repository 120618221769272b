/*
 * Times four exported validators over short fixed lists of inputs whose right answers are known. A
 * table ties each function to its list; for each entry the answers are first checked one by one,
 * then the same inputs are called in turn under the clock. The rate is returned with the number of
 * inputs and of accepted ones. A wrong answer throws, so the rates already measured are not
 * returned either.
 */
#include "validator_workload.h"

#include <chrono>
#include <span>
#include <stdexcept>

#include "corvella.h"

namespace bench {

namespace {

struct Input {
    const char* text;
    bool valid;
};

// Bare values and formatted fields (with their closing "|"), valid and not.
constexpr Input kCpfInputs[] = {
    {"529.982.247-25", true},  {"52998224725|", true}, {"111.444.777-35", true},
    {"529.982.247-26", false}, {"12345678900", false}, {"", false},
};
constexpr Input kCnpjInputs[] = {
    {"11.222.333/0001-81", true},  {"11222333000181|", true},  {"12.ABC.345/01DE-35", true},
    {"11.222.333/0001-82", false}, {"12ABC34501DE36|", false}, {"123", false},
};
constexpr Input kCepInputs[] = {
    {"01310100", true},  {"01310100|", true}, {"70040010", true},
    {"00000000", false}, {"1234|", false},    {"ABCDEFGH", false},
};
constexpr Input kUfInputs[] = {
    {"SP", true}, {"rj|", true}, {"EX", true}, {"XX", false}, {"", false}, {"S P", false},
};

using Validator = uint8_t(CORVELLA_CALL*)(const char*);

struct Mix {
    const char* name;
    Validator validator;
    std::span<const Input> inputs;
};

const Mix kMixes[] = {
    {"vCPF", vCPF, kCpfInputs},
    {"vCNPJ", vCNPJ, kCnpjInputs},
    {"vCEP", vCEP, kCepInputs},
    {"vUF", vUF, kUfInputs},
};

void CheckAnswers(const Mix& mix) {
    for (const Input& input : mix.inputs) {
        // Only an exact 1 counts as accepted here. The timed loop adds up the raw return values
        // instead, so there a refusal has to be 0 for the totals to agree.
        if ((mix.validator(input.text) == 1) != input.valid) {
            throw std::runtime_error(std::string(mix.name) + "(\"" + input.text + "\") did not answer " +
                                     (input.valid ? "1" : "0"));
        }
    }
}

double CallsPerSecond(const Mix& mix, std::size_t calls) {
    std::size_t accepted = 0;
    const auto start = std::chrono::steady_clock::now();
    // The modulo is inside the timed part, and needs a mix with at least one input.
    for (std::size_t i = 0; i < calls; ++i) accepted += mix.validator(mix.inputs[i % mix.inputs.size()].text);
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    // Using the answers keeps the calls from being dropped, and checks them.
    std::size_t expected = 0;
    // Worked out after the clock has stopped. Eight calls on the vCPF mix take its six inputs and
    // the first two again: 3 + 2 = 5 accepted.
    for (std::size_t i = 0; i < calls; ++i) expected += mix.inputs[i % mix.inputs.size()].valid ? 1 : 0;
    if (accepted != expected) throw std::runtime_error(std::string(mix.name) + " answered differently");
    return static_cast<double>(calls) / elapsed.count();
}

}  // namespace

std::vector<ValidatorRate> MeasureValidators(std::size_t calls_per_validator) {
    std::vector<ValidatorRate> rates;
    for (const Mix& mix : kMixes) {
        CheckAnswers(mix);
        ValidatorRate rate{mix.name, mix.inputs.size(), 0, 0};
        for (const Input& input : mix.inputs) rate.valid += input.valid ? 1 : 0;
        rate.calls_per_second = CallsPerSecond(mix, calls_per_validator);
        rates.push_back(rate);
    }
    return rates;
}

}  // namespace bench
