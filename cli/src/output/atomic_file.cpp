#include "output/atomic_file.h"

#include <cstdio>
#include <random>
#include <string>

#include "platform/cli_platform.h"
#include "text/translation.h"

namespace corvella::cli {

namespace fs = std::filesystem;

namespace {

fs::path TemporaryBeside(const fs::path& file) {
    std::random_device random;
    return file.parent_path() / (file.filename().string() + ".tmp-" + std::to_string(random() % 1000000));
}

}  // namespace

OrFailure<bool> ReplaceFileWhole(const fs::path& file, std::string_view bytes) {
    const fs::path temporary = TemporaryBeside(file);
    std::FILE* out = std::fopen(temporary.string().c_str(), "wb");
    if (out == nullptr) return Failure{Fill(Tr("{1}: cannot be written"), {file.string()})};
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    const bool closed = std::fclose(out) == 0;
    std::error_code error;
    if (!written || !closed) {
        fs::remove(temporary, error);
        return Failure{Fill(Tr("{1}: cannot be written (the disk may be full)"), {file.string()})};
    }
    if (const auto flushed = platform::FlushFileToDisk(temporary); std::holds_alternative<Failure>(flushed)) {
        fs::remove(temporary, error);
        return Failure{
            Fill(Tr("{1}: cannot be written: {2}"), {file.string(), std::get<Failure>(flushed).message})};
    }
    {
        const platform::InterruptsHeld held;
        fs::rename(temporary, file, error);
    }
    if (error) {
        fs::remove(temporary, error);
        return Failure{Fill(Tr("{1}: cannot be written"), {file.string()})};
    }
    platform::FlushFolderToDisk(file.parent_path().empty() ? fs::path(".") : file.parent_path());
    return true;
}

}  // namespace corvella::cli
