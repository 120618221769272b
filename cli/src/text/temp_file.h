// The program's one kind of scratch file: bytes written once, then read back
// from the start, in the system's temporary folder and gone when closed.
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace corvella::cli {

class TempFile {
  public:
    TempFile();  // usable() tells whether the file could be made
    ~TempFile();
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    // False when the file could not be made, or a write or flush failed:
    // what was written is then not all there.
    bool usable() const { return file_ != nullptr && !failed_; }
    // Why the file is not usable.
    const std::string& failure() const { return failure_; }

    void Write(std::string_view bytes);
    // Back to the start for reading; false when what was written did not
    // all reach the file (a full disk shows first at the flush).
    bool Rewind();
    // Exactly size bytes, or false.
    bool Read(char* data, std::size_t size);
    // Up to size bytes; 0 at the end, or after a failure to read (usable()
    // then turns false).
    std::size_t ReadSome(char* data, std::size_t size);

    // The stream's buffer: a scratch file of millions of items is written
    // and read in blocks of this size.
    static constexpr std::size_t kBufferBytes = 256 * 1024;

  private:
    std::unique_ptr<char[]> buffer_;  // declared first: it outlives the stream
    std::FILE* file_ = nullptr;
    bool failed_ = false;
    std::string failure_;
};

}  // namespace corvella::cli
