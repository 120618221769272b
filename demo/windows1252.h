// Conversion between the window's Unicode text and the Windows-1252 bytes
// that the library reads and writes.
#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace demo {

// Characters that Windows-1252 cannot hold become "?", as the Windows
// conversion to the ANSI code page does by default.
std::string ToWindows1252(const QString& text);

// Every byte decodes; the five bytes that Windows-1252 leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the control characters of the same
// value, as Windows itself decodes them.
QString FromWindows1252(std::string_view bytes);

}  // namespace demo
