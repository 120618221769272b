// Conversion between the window's UTF-8 text and the Windows-1252 bytes
// that the library reads and writes.
#pragma once

#include <string>
#include <string_view>

namespace demo {

// Characters that Windows-1252 cannot hold become "?", as the Windows
// conversion to the ANSI code page does by default; so does each byte that
// is not UTF-8.
std::string Utf8ToWindows1252(std::string_view text);

// Every byte decodes; the five bytes that Windows-1252 leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the control characters of the same
// value, as Windows itself decodes them.
std::string Windows1252ToUtf8(std::string_view bytes);

}  // namespace demo
