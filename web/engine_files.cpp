// How the page hands files to the engine and takes its output back: the
// worker copies bytes into and out of the engine's memory, and these
// functions move them to and from its in-memory file system with the C
// library, as the command line reads and writes its files.
#include <emscripten.h>
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "text/input_limits.h"

namespace {

// The items file, which the command line reads a piece at a time from the
// disk, is held whole by the page: the browser keeps the file and the
// engine its copy, both in memory.
constexpr std::uintmax_t kPageItemsBytes = std::uintmax_t{256} << 20;
// The same for the files of the coefficient's step together: the invoices
// (XML files or ZIP archives) and the tables.
constexpr std::uintmax_t kPageComputeBytes = std::uintmax_t{512} << 20;

// The engine's file system starts without a temporary folder: the command
// line keeps its checked items and its warnings in scratch files there.
const bool kTemporaryFolderMade = [] {
    mkdir("/tmp", 0700);
    return true;
}();

}  // namespace

extern "C" {

// Writes size bytes at data to path (replacing it); 0 when written whole.
EMSCRIPTEN_KEEPALIVE int corvella_web_put_file(const char* path, const unsigned char* data,
                                               std::size_t size) {
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) return -1;
    const bool whole = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && whole ? 0 : -1;
}

// The size of the regular file at path; -1 when there is none.
EMSCRIPTEN_KEEPALIVE double corvella_web_file_size(const char* path) {
    struct stat info {};
    if (stat(path, &info) != 0 || !S_ISREG(info.st_mode)) return -1;
    return static_cast<double>(info.st_size);
}

// The largest file the page hands the engine, by kind (0: the items, 1: a
// returned file, 2: the history): the engine's own limits for what it reads
// whole, and what the page can hold for the items.
EMSCRIPTEN_KEEPALIVE double corvella_web_largest_file(int kind) {
    switch (kind) {
        case 1:
            return static_cast<double>(corvella::cli::limits::kRecordFileBytes);
        case 2:
            return static_cast<double>(corvella::cli::limits::kHistoryFileBytes);
        case 3:
            return static_cast<double>(kPageComputeBytes);
        default:
            return static_cast<double>(kPageItemsBytes);
    }
}

// Reads the file at path into data (size bytes, its size); 0 when read whole.
EMSCRIPTEN_KEEPALIVE int corvella_web_get_file(const char* path, unsigned char* data, std::size_t size) {
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) return -1;
    const bool whole = std::fread(data, 1, size, file) == size;
    std::fclose(file);
    return whole ? 0 : -1;
}
}
