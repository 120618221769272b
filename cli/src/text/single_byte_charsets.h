// The single-byte character sets a spreadsheet program may save a CSV in:
// Windows-1252 (Excel on Windows, "CSV (separated by commas)"), Mac Roman
// (Excel for Mac, "CSV (Macintosh)") and code page 850 (Excel's "CSV
// (MS-DOS)" on a Brazilian Windows). Their bytes below 0x80 are ASCII; the
// upper half differs, and a file that is not UTF-8 does not say which it is:
// the accented letters decide (see CharsetEvidence).
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace corvella::cli {

enum class SingleByteCharset { Windows1252, MacRoman, Cp850 };

// The character of byte (0x80 and above) in charset; 0 for the five bytes
// Windows-1252 leaves unassigned.
char32_t UpperHalfCharacter(SingleByteCharset charset, unsigned char byte);

// Bytes of Mac Roman or code page 850 as UTF-8 (every byte is a character
// in both).
std::string SingleByteToUtf8(std::string_view bytes, SingleByteCharset charset);

// The charset's name as messages give it.
std::string CharsetName(SingleByteCharset charset);

// Weighs, for each charset, how much a text's bytes above 0x7F read as
// Portuguese: a letter Portuguese uses counts for it, a letter whose case
// differs from the letters beside it and a sign no item text holds (box
// drawing, mathematics, an unassigned byte) count against. Fed piece by
// piece; Windows-1252 wins ties, being what Excel writes on Windows.
class CharsetEvidence {
  public:
    void Add(std::string_view bytes);
    SingleByteCharset Likeliest() const;

  private:
    std::array<long, 3> scores_{};
};

}  // namespace corvella::cli
