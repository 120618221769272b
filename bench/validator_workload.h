// Calls per second of the exported validators on a fixed mix of inputs.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace bench {

struct ValidatorRate {
    std::string name;
    std::size_t inputs = 0;  // distinct inputs of the mix, called in turn
    std::size_t valid = 0;   // how many of them the validator accepts
    double calls_per_second = 0;
};

// Checks every input's answer first (throws std::runtime_error when one
// differs from what the mix expects), then times calls per validator.
std::vector<ValidatorRate> MeasureValidators(std::size_t calls_per_validator);

}  // namespace bench
