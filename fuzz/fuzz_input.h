// Reads a fuzzer's bytes as a sequence of small decisions and texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace fuzzing {

class FuzzInput {
  public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool empty() const { return position_ >= size_; }

    // The next byte, 0 once the input is used up.
    std::uint8_t Byte() { return empty() ? 0 : data_[position_++]; }

    // Bytes up to the next NUL (which is consumed) or the end.
    std::string Text() {
        std::string text;
        while (!empty()) {
            const std::uint8_t byte = data_[position_++];
            if (byte == 0) break;
            text.push_back(static_cast<char>(byte));
        }
        return text;
    }

    // A host argument: a text, where the single byte 0xFF stands for NULL.
    std::optional<std::string> Argument() {
        std::string text = Text();
        if (text == "\xFF") return std::nullopt;
        return text;
    }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t position_ = 0;
};

}  // namespace fuzzing
