/*
 * Keeps bytes in a temporary file: Write fills it, Rewind turns it from writing to reading, and
 * Read or ReadSome take the bytes back. Failures stay in the object: once one is noted, Write and
 * Rewind do nothing more, so a caller may write everything and learn from Rewind whether it all
 * arrived.
 */
#include "text/temp_file.h"

#include <memory>

#include "language/translation.h"
#include "platform/cli_platform.h"

namespace corvella::cli {

TempFile::TempFile() {
    auto created = platform::CreateTempFile();
    if (auto* failure = std::get_if<Failure>(&created)) {
        failure_ = failure->message;
        return;
    }
    file_ = std::get<std::FILE*>(created);
    // Written and read back whole: in large blocks, not the system's 4 KB
    // (a buffer of the stream's own would keep that size).
    buffer_ = std::make_unique<char[]>(kBufferBytes);
    // setvbuf must come before any other operation on the stream, hence here in the constructor.
    std::setvbuf(file_, buffer_.get(), _IOFBF, kBufferBytes);
}

TempFile::~TempFile() {
    if (file_ != nullptr) std::fclose(file_);  // before its buffer goes
}

void TempFile::Write(std::string_view bytes) {
    if (!usable()) return;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
        failed_ = true;
        failure_ = Tr("the temporary file could not be written (is the disk full?)");
    }
}

bool TempFile::Rewind() {
    if (!usable()) return false;
    if (std::fflush(file_) != 0 || std::ferror(file_)) {
        failed_ = true;
        failure_ = Tr("the temporary file could not be written (is the disk full?)");
        return false;
    }
    std::rewind(file_);
    return true;
}

bool TempFile::Read(char* data, std::size_t size) { return ReadSome(data, size) == size; }

std::size_t TempFile::ReadSome(char* data, std::size_t size) {
    if (file_ == nullptr) return 0;
    const std::size_t got = std::fread(data, 1, size, file_);
    // A short count alone is just the end of the file; only ferror makes it a failure.
    if (got < size && std::ferror(file_)) {
        failed_ = true;
        failure_ = Tr("the temporary file could not be read back");
    }
    return got;
}

}  // namespace corvella::cli
