// The floor of reading invoices: every file under the paths given (and
// every member of the .zip files among them) opened and read whole, with
// one pass over its bytes (the '<' counted, so that the pass is done).
// What any program that reads the same documents must spend at least.
//
// Usage: corvella_read_floor PATH...
#include <minizip/unzip.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::size_t Pass(const std::string& bytes) {
    std::size_t count = 0;
    for (const char c : bytes) count += c == '<';
    return count;
}

std::size_t ReadZip(const std::string& file, std::size_t& total) {
    unzFile zip = unzOpen64(file.c_str());
    if (zip == nullptr) return 0;
    std::size_t count = 0;
    std::string bytes;
    std::vector<char> buffer(1 << 16);
    for (int status = unzGoToFirstFile(zip); status == UNZ_OK; status = unzGoToNextFile(zip)) {
        if (unzOpenCurrentFile(zip) != UNZ_OK) break;
        bytes.clear();
        for (int got; (got = unzReadCurrentFile(zip, buffer.data(), static_cast<unsigned>(buffer.size()))) > 0;)
            bytes.append(buffer.data(), static_cast<std::size_t>(got));
        unzCloseCurrentFile(zip);
        total += bytes.size();
        count += Pass(bytes);
    }
    unzClose(zip);
    return count;
}

}  // namespace

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    std::size_t total = 0, count = 0;
    std::string bytes;
    const auto read = [&](const fs::path& file) {
        if (file.extension() == ".zip") {
            count += ReadZip(file.string(), total);
            return;
        }
        std::FILE* in = std::fopen(file.c_str(), "rb");
        if (in == nullptr) return;
        bytes.resize(fs::file_size(file));
        bytes.resize(std::fread(bytes.data(), 1, bytes.size(), in));
        std::fclose(in);
        total += bytes.size();
        count += Pass(bytes);
    };
    for (int i = 1; i < argc; ++i) {
        if (!fs::is_directory(argv[i])) {
            read(argv[i]);
            continue;
        }
        for (const auto& entry : fs::recursive_directory_iterator(argv[i]))
            if (entry.is_regular_file()) read(entry.path());
    }
    std::printf("%zu bytes, %zu elements\n", total, count);
    return 0;
}
