// Unicode normalisation with libunistring.
#include <uninorm.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "platform/cli_platform.h"

namespace corvella::cli::platform {

// Given no buffer of ours, u8_normalize allocates the result with malloc, hence the free in the
// deleter. The result has no terminating null, so length alone marks its end. Null means failure.
std::optional<std::string> Normalise(std::string_view utf8, NormalForm form) {
    std::size_t length = 0;
    std::unique_ptr<uint8_t, decltype(&std::free)> normal(
        u8_normalize(form == NormalForm::Composed ? UNINORM_NFC : UNINORM_NFD,
                     reinterpret_cast<const uint8_t*>(utf8.data()), utf8.size(), nullptr, &length),
        &std::free);
    if (!normal) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(normal.get()), length);
}

}  // namespace corvella::cli::platform
