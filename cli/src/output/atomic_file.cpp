#include "output/atomic_file.h"

#include <cstdio>
#include <optional>
#include <random>
#include <string>

#include "language/translation.h"
#include "platform/cli_platform.h"

namespace corvella::cli {

namespace fs = std::filesystem;

namespace {

fs::path TemporaryBeside(const fs::path& file, std::string_view kind) {
    std::random_device random;
    return file.parent_path() /
           (file.filename().string() + "." + std::string(kind) + "-" + std::to_string(random() % 1000000));
}

// Where the bytes go: the file a link points to (followed to its end), or
// the file itself.
fs::path WhereBytesGo(const fs::path& file) {
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(file, error))) return file;
    const fs::path target = fs::weakly_canonical(file, error);
    return error ? file : target;
}

fs::path FolderOf(const fs::path& file) {
    return file.parent_path().empty() ? fs::path(".") : file.parent_path();
}

// The new bytes in a temporary file beside `target`, on the disk.
OrFailure<fs::path> WriteBeside(const fs::path& target, const fs::path& named, std::string_view bytes) {
    const fs::path temporary = TemporaryBeside(target, "tmp");
    std::FILE* out = std::fopen(temporary.string().c_str(), "wb");
    if (out == nullptr) return Failure{Fill(Tr("{1}: cannot be written"), {named.string()})};
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    const bool closed = std::fclose(out) == 0;
    std::error_code error;
    if (!written || !closed) {
        fs::remove(temporary, error);
        return Failure{Fill(Tr("{1}: cannot be written (the disk may be full)"), {named.string()})};
    }
    if (const auto flushed = platform::FlushFileToDisk(temporary); std::holds_alternative<Failure>(flushed)) {
        fs::remove(temporary, error);
        return Failure{
            Fill(Tr("{1}: cannot be written: {2}"), {named.string(), std::get<Failure>(flushed).message})};
    }
    return temporary;
}

struct Staged {
    fs::path named;                  // as the user named it
    fs::path target;                 // where the bytes go
    fs::path temporary;              // the new bytes
    std::optional<fs::path> backup;  // the old bytes, once the new ones took their place
};

void RemoveQuietly(const fs::path& file) {
    std::error_code error;
    fs::remove(file, error);
}

}  // namespace

OrFailure<bool> ReplaceFileWhole(const fs::path& file, std::string_view bytes) {
    return ReplaceFilesTogether({{file, bytes}});
}

OrFailure<bool> ReplaceFilesTogether(const std::vector<FileReplacement>& files) {
    std::vector<Staged> staged;
    const auto discard = [&] {
        for (const Staged& file : staged) RemoveQuietly(file.temporary);
    };
    for (const FileReplacement& file : files) {
        const fs::path target = WhereBytesGo(file.file);
        auto written = WriteBeside(target, file.file, file.bytes);
        if (const auto* failure = std::get_if<Failure>(&written)) {
            discard();
            return *failure;
        }
        staged.push_back({file.file, target, std::get<fs::path>(written), std::nullopt});
    }
    std::optional<Failure> failed;
    {
        const platform::InterruptsHeld held;
        for (Staged& file : staged) {
            std::error_code error;
            // The old bytes are kept under another name until all are in
            // place (a hard link: nothing is copied).
            if (staged.size() > 1 && fs::exists(file.target, error)) {
                const fs::path backup = TemporaryBeside(file.target, "old");
                fs::create_hard_link(file.target, backup, error);
                if (!error) file.backup = backup;
            }
            fs::rename(file.temporary, file.target, error);
            if (error) {
                failed = Failure{Fill(Tr("{1}: cannot be written"), {file.named.string()})};
                break;
            }
            file.temporary.clear();
        }
        if (failed) {
            // Back as they were: the files already replaced get their old
            // bytes; one that did not exist goes.
            for (Staged& file : staged) {
                if (!file.temporary.empty()) continue;
                std::error_code error;
                if (file.backup) {
                    fs::rename(*file.backup, file.target, error);
                    file.backup.reset();
                } else {
                    fs::remove(file.target, error);
                }
            }
        }
    }
    for (const Staged& file : staged) {
        if (!file.temporary.empty()) RemoveQuietly(file.temporary);
        if (file.backup) RemoveQuietly(*file.backup);
    }
    if (failed) return *failed;
    for (const Staged& file : staged) platform::FlushFolderToDisk(FolderOf(file.target));
    return true;
}

}  // namespace corvella::cli
