// UTF-8 and the UTF-16 of Windows' wide functions (Windows only).
#pragma once

#include <string>
#include <string_view>

namespace demo {

// A byte that is not UTF-8 becomes U+FFFD.
std::wstring Utf8ToUtf16(std::string_view text);
// A lone surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::wstring_view text);

}  // namespace demo
