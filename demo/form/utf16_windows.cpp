/*
 * Each conversion calls the system twice, first to measure the result and then to fill a buffer of
 * that size.
 */
#include <windows.h>

#include "utf16.h"

namespace demo {

// Windows' own conversions: a byte that is not UTF-8, or a lone surrogate,
// becomes U+FFFD.
std::wstring Utf8ToUtf16(std::string_view text) {
    // A length of zero is an error to the system call, so empty text returns first.
    if (text.empty()) return {};
    const int length = static_cast<int>(text.size());
    const int size = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), length, nullptr, 0);
    // A failed measurement gives 0, and so an empty string.
    std::wstring wide(static_cast<std::size_t>(size > 0 ? size : 0), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), length, wide.data(), size);
    return wide;
}

std::string Utf16ToUtf8(std::wstring_view text) {
    if (text.empty()) return {};
    const int length = static_cast<int>(text.size());
    const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, text.data(), length, narrow.data(), size, nullptr, nullptr);
    return narrow;
}

}  // namespace demo
