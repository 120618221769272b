// UTF-16 text (what Windows programs call "Unicode": Excel's "Unicode
// text", Notepad's "Unicode") turned into UTF-8 a piece at a time, for the
// readers of files that may come so: the returned file in the library, every
// text input in the command line. Internal to this project; std only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "text_codec.h"

namespace corvella::text {

inline constexpr std::string_view kUtf16LeBom = "\xFF\xFE";
inline constexpr std::string_view kUtf16BeBom = "\xFE\xFF";

// Whether bytes start with a UTF-16 byte-order mark (and which).
inline bool StartsAsUtf16(std::string_view bytes) {
    return bytes.starts_with(kUtf16LeBom) || bytes.starts_with(kUtf16BeBom);
}

class Utf16Decoder {
  public:
    explicit Utf16Decoder(bool little_endian) : little_endian_(little_endian) {}

    // Appends the UTF-8 of the next bytes (the byte-order mark already left
    // out) to out; false at the first unpaired surrogate, whose offset
    // (from the first byte fed) offset() gives.
    bool Feed(std::string_view bytes, std::string& out) {
        for (const char byte : bytes) {
            if (!has_odd_) {
                odd_ = static_cast<unsigned char>(byte);
                has_odd_ = true;
                continue;
            }
            has_odd_ = false;
            const auto second = static_cast<unsigned char>(byte);
            const char32_t unit =
                little_endian_ ? (char32_t{second} << 8 | odd_) : (char32_t{odd_} << 8 | second);
            if (!Unit(unit, out)) return false;
            offset_ += 2;
        }
        return true;
    }

    // True when the text ended whole (no half unit, no lone surrogate).
    bool Finish() const { return !has_odd_ && high_ == 0; }
    std::uint64_t offset() const { return offset_; }

  private:
    bool Unit(char32_t unit, std::string& out) {
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            if (high_ != 0) return false;
            high_ = unit;
            return true;
        }
        char32_t character = unit;
        if (unit >= 0xDC00 && unit <= 0xDFFF) {
            if (high_ == 0) return false;
            character = 0x10000 + ((high_ - 0xD800) << 10) + (unit - 0xDC00);
            high_ = 0;
        } else if (high_ != 0) {
            return false;
        }
        AppendUtf8(character, out);
        return true;
    }

    bool little_endian_;
    unsigned char odd_ = 0;
    bool has_odd_ = false;
    char32_t high_ = 0;
    std::uint64_t offset_ = 0;
};

}  // namespace corvella::text
