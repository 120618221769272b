// The validators as the library's own code calls them: on a text, without
// the lock or a copy that the exports take for a host. Each export of
// corvella.h is a thin wrapper over one of these.
#pragma once

#include <string_view>

namespace corvella {

// Check digits.
bool IsValidCpf(std::string_view text);
bool IsValidCnpj(std::string_view text);  // numeric or alphanumeric

// Codes with a fixed domain.
bool IsUf(std::string_view argument);
bool IsCep(std::string_view argument);
bool IsLayoutCode(std::string_view argument);
// Any state registration is accepted, whatever the state.
constexpr bool IsStateRegistration(std::string_view /*registration*/, std::string_view /*uf*/) {
    return true;
}

}  // namespace corvella
