// Unicode normalisation in WebAssembly: the JavaScript engine's own
// String.prototype.normalize, which browsers and node implement with ICU.
#include <emscripten.h>

#include <cstdlib>
#include <memory>

#include "platform/cli_platform.h"

namespace {

// utf8 (length bytes) in the normal form "NFC" or "NFD": a malloc'd UTF-8
// string whose length goes to *out_length; null when it cannot be made.
// clang-format off
EM_JS(char*, NormaliseInJs, (const char* utf8, int length, const char* form, int* out_length), {
    let bytes;
    try {
        const text = new TextDecoder("utf-8", {fatal: true}).decode(HEAPU8.subarray(utf8, utf8 + length));
        bytes = new TextEncoder().encode(text.normalize(UTF8ToString(form)));
    } catch (e) {
        return 0;
    }
    const out = _malloc(bytes.length + 1);
    if (!out) return 0;
    HEAPU8.set(bytes, out);
    HEAP32[out_length >> 2] = bytes.length;
    return out;
});
// clang-format on

}  // namespace

namespace corvella::cli::platform {

std::optional<std::string> Normalise(std::string_view utf8, NormalForm form) {
    int length = 0;
    std::unique_ptr<char, decltype(&std::free)> normal(
        NormaliseInJs(utf8.data(), static_cast<int>(utf8.size()),
                      form == NormalForm::Composed ? "NFC" : "NFD", &length),
        &std::free);
    if (!normal) return std::nullopt;
    return std::string(normal.get(), static_cast<std::size_t>(length));
}

}  // namespace corvella::cli::platform
