// An input file read as UTF-8 text a piece at a time, so that a file of a
// million rows never has to fit in memory: its encoding is found in a first
// pass over the bytes (or forced), then the text is handed over in chunks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "base/or_failure.h"
#include "text/single_byte_charsets.h"
#include "text/text_encoding.h"

namespace corvella::cli {

class TextStream {
  public:
    // Opens the file and settles its encoding as DecodeFile would (a BOM or
    // well-formed non-ASCII UTF-8 is UTF-8, anything else Windows-1252; a
    // forced encoding the bytes contradict is overruled with a warning, or
    // refused when bytes forced to be UTF-8 are not). A spreadsheet workbook
    // is refused with the advice to save it as CSV. Failures name the file.
    // Only a regular file is read (text/input_open.h); one larger than
    // max_bytes is refused.
    static OrFailure<std::unique_ptr<TextStream>> Open(const std::filesystem::path& file,
                                                       std::optional<Encoding> forced,
                                                       std::uintmax_t max_bytes = UINTMAX_MAX);
    // The same for a file opened already at its start (a temporary one) of
    // size bytes, which the stream closes; path is the name messages give it.
    static OrFailure<std::unique_ptr<TextStream>> Adopt(std::FILE* file, const std::filesystem::path& path,
                                                        std::optional<Encoding> forced, std::uintmax_t size);
    ~TextStream();
    TextStream(const TextStream&) = delete;
    TextStream& operator=(const TextStream&) = delete;

    // The next piece of the text, as UTF-8 (pieces never split a character);
    // false at the end. A byte the encoding does not have fails with the
    // file, line and character.
    OrFailure<bool> Next(std::string& piece);
    // Starts again from the beginning of the file.
    bool Rewind();

    Encoding encoding() const { return encoding_; }
    const std::string& warning() const { return warning_; }
    // Set when the file was found to be Mac Roman or code page 850.
    const std::string& note() const { return note_; }
    std::uintmax_t size() const { return size_; }
    std::uintmax_t consumed() const { return consumed_; }

  private:
    TextStream() = default;

    std::filesystem::path path_;
    std::FILE* file_ = nullptr;
    Encoding encoding_ = Encoding::Utf8;
    SingleByteCharset single_byte_ = SingleByteCharset::Windows1252;  // when encoding_ is Cp1252
    std::string warning_;
    std::string note_;
    std::uintmax_t size_ = 0;
    std::uintmax_t consumed_ = 0;
    std::string carry_;     // bytes of a character split by the last read
    std::string buffer_;    // the last read; its memory serves the next
    std::size_t line_ = 1;  // of the text handed over so far, for messages
    std::size_t column_ = 1;
    bool at_start_ = true;
    bool damaged_utf8_ = false;  // UTF-8 but for a few bytes
};

}  // namespace corvella::cli
