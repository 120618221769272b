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

// The files of our own beside the ones replaced: an interrupt (Ctrl-C)
// takes them away with the program.
class OwnFiles {
  public:
    ~OwnFiles() { platform::DisarmInterruptCleanup(); }
    void Add(const fs::path& file) {
        files_.push_back(file);
        platform::ArmInterruptCleanup(files_, fs::path());
    }
    // A file that is the user's now (old bytes that could not be put back):
    // an interrupt leaves it.
    void Release(const fs::path& file) {
        std::erase(files_, file);
        platform::ArmInterruptCleanup(files_, fs::path());
    }

  private:
    std::vector<fs::path> files_;
};

// A name beside file that nothing holds yet, created empty for the caller
// (`kind` tells the two apart: "tmp" for the new bytes, "old" for the old).
// Nothing when none could be made.
std::optional<fs::path> CreateBeside(const fs::path& file, std::string_view kind, std::FILE** opened,
                                     OwnFiles& own) {
    std::random_device random;
    for (int attempt = 0; attempt < 16; ++attempt) {
        const std::uint64_t number = (std::uint64_t{random()} << 32) ^ random();
        const fs::path candidate = file.parent_path() / (file.filename().string() + "." + std::string(kind) +
                                                         "-" + std::to_string(number));
        if (std::FILE* stream = platform::CreateNewFile(candidate)) {
            own.Add(candidate);
            *opened = stream;
            return candidate;
        }
    }
    return std::nullopt;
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

void RemoveQuietly(const fs::path& file) {
    std::error_code error;
    fs::remove(file, error);
}

// The new bytes in a file of their own beside `target`, on the disk.
OrFailure<fs::path> WriteBeside(const fs::path& target, const fs::path& named, std::string_view bytes,
                                OwnFiles& own) {
    std::FILE* out = nullptr;
    const auto temporary = CreateBeside(target, "tmp", &out, own);
    if (!temporary) return Failure{Fill(Tr("{1}: cannot be written"), {named.string()})};
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
    const bool closed = std::fclose(out) == 0;
    if (!written || !closed) {
        RemoveQuietly(*temporary);
        return Failure{Fill(Tr("{1}: cannot be written (the disk may be full)"), {named.string()})};
    }
    if (const auto flushed = platform::FlushFileToDisk(*temporary);
        std::holds_alternative<Failure>(flushed)) {
        RemoveQuietly(*temporary);
        return Failure{
            Fill(Tr("{1}: cannot be written: {2}"), {named.string(), std::get<Failure>(flushed).message})};
    }
    return *temporary;
}

// The old bytes of target kept under another name beside it: a hard link
// where the file system has them, a copy where not.
std::optional<fs::path> KeepAside(const fs::path& target, OwnFiles& own) {
    std::FILE* placeholder = nullptr;
    const auto backup = CreateBeside(target, "old", &placeholder, own);
    if (!backup) return std::nullopt;
    std::fclose(placeholder);
    RemoveQuietly(*backup);  // the name is ours; the link or copy takes it
    std::error_code error;
    fs::create_hard_link(target, *backup, error);
    if (!error) return backup;
    error.clear();
    fs::copy_file(target, *backup, error);
    if (!error) return backup;
    RemoveQuietly(*backup);
    return std::nullopt;
}

struct Staged {
    fs::path named;                  // as the user named it
    fs::path target;                 // where the bytes go
    fs::path temporary;              // the new bytes, until they take the target's place
    bool existed = false;            // the target was there before
    std::optional<fs::path> backup;  // its old bytes, while several files are replaced
};

}  // namespace

OrFailure<bool> ReplaceFilesTogether(const std::vector<FileReplacement>& files) {
    OwnFiles own;
    std::vector<Staged> staged;
    const auto discard = [&] {
        for (const Staged& file : staged) {
            if (!file.temporary.empty()) RemoveQuietly(file.temporary);
            if (file.backup) RemoveQuietly(*file.backup);
        }
    };
    for (const FileReplacement& file : files) {
        const fs::path target = WhereBytesGo(file.file);
        auto written = WriteBeside(target, file.file, file.bytes, own);
        if (const auto* failure = std::get_if<Failure>(&written)) {
            discard();
            return *failure;
        }
        std::error_code error;
        staged.push_back(
            {file.file, target, std::get<fs::path>(written), fs::exists(target, error), std::nullopt});
    }
    // With several files, each old one is kept aside before any is
    // replaced, so that a failed rename can put them all back; where one
    // cannot be kept, nothing is replaced.
    if (staged.size() > 1) {
        for (Staged& file : staged) {
            if (!file.existed) continue;
            file.backup = KeepAside(file.target, own);
            if (!file.backup) {
                discard();
                return Failure{Fill(Tr("{1}: cannot be written"), {file.named.string()})};
            }
        }
    }
    std::optional<Failure> failed;
    {
        const platform::InterruptsHeld held;
        for (Staged& file : staged) {
            std::error_code error;
            fs::rename(file.temporary, file.target, error);
            if (error) {
                failed = Failure{Fill(Tr("{1}: cannot be written"), {file.named.string()})};
                break;
            }
            file.temporary.clear();
        }
        // Back as they were: the files already replaced get their old bytes
        // again, one that was not there goes.
        for (Staged& file : staged) {
            if (!failed || !file.temporary.empty()) continue;
            std::error_code error;
            if (file.backup) {
                fs::rename(*file.backup, file.target, error);
                if (error) {
                    *failed = Failure{
                        Fill(Tr("{1}: cannot be written, and its old bytes could not be put back: they "
                                "are in {2}"),
                             {file.named.string(), file.backup->string()})};
                    own.Release(*file.backup);  // kept for the user
                    file.backup.reset();
                    continue;
                }
                file.backup.reset();
            } else if (!file.existed) {
                fs::remove(file.target, error);
            }
        }
    }
    discard();
    if (failed) return *failed;
    for (const Staged& file : staged) platform::FlushFolderToDisk(FolderOf(file.target));
    return true;
}

}  // namespace corvella::cli
