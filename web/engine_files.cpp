// The page hands the engine its input files through this function: the
// worker copies the bytes into the engine's memory and the engine writes
// them to its in-memory file system, as the command line's files.
#include <emscripten.h>

#include <cstddef>
#include <cstdio>

extern "C" {

// Writes size bytes at data to path (replacing it); 0 when written whole.
EMSCRIPTEN_KEEPALIVE int corvella_web_put_file(const char* path, const unsigned char* data, std::size_t size) {
    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) return -1;
    const bool whole = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && whole ? 0 : -1;
}
}
