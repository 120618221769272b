// A result or the reason there is none, for steps that can fail on input.
#pragma once

#include <string>
#include <variant>

namespace corvella::cli {

struct Failure {
    std::string message;
};

template <class T>
using OrFailure = std::variant<T, Failure>;

}  // namespace corvella::cli
