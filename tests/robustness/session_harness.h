// What the robustness tests share: a scratch directory per test, small
// reference files, the library's messages captured instead of printed, and
// the output files read back as lines.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace robustness {

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes.
class ScratchDirectory {
  public:
    ScratchDirectory();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    const std::filesystem::path& path() const { return path_; }

  private:
    std::filesystem::path path_;
};

// NCM codes present in the ncm.res that WriteReferenceFiles writes.
inline constexpr const char* kKnownNcm = "84073490";
inline constexpr const char* kOtherKnownNcm = "85181020";

// Writes the four reference files, a header and a few codes each.
void WriteReferenceFiles(const std::filesystem::path& directory);
void WriteTextFile(const std::filesystem::path& file, const std::string& contents);

// The whole file, or nothing when it cannot be read as a regular file.
std::optional<std::string> ReadFile(const std::filesystem::path& file);
// Lines ended by CR LF; a trailing fragment without CR LF is kept as a line.
std::vector<std::string> SplitLines(const std::string& contents);

// The headings of the sections that close an error-file entry, the last
// section first: "\tErro(s) do Registro:" or the observation heading. The
// log lines before them repeat the host's values, CR LF included, and may
// look like anything; the closing sections are the library's own lines,
// read from the end of the entry, and cannot be imitated.
inline constexpr const char* kErrorsHeading = "\tErro(s) do Registro:";
inline constexpr const char* kObservationsHeading = "\tObserva\xE7\xE3o do Registro:";
std::vector<std::string> ClosingSections(const std::string& entry);

// One row of the statistics table in log.txt.
struct StatisticsRow {
    long ok = 0, observed = 0, rejected = 0, decided = 0;
    std::string percentage;  // as written, with its "%"
    bool operator==(const StatisticsRow&) const = default;
};
// The rows by record code, the total line under "Total"; nothing when the
// text is not a complete statistics table.
std::optional<std::map<std::string, StatisticsRow>> ParseStatistics(const std::string& log);

// Collects every message the library shows while the object lives.
class MessageCapture {
  public:
    MessageCapture();
    ~MessageCapture();
    MessageCapture(const MessageCapture&) = delete;
    MessageCapture& operator=(const MessageCapture&) = delete;

    // The messages since the last Take, in order; forgets them.
    std::vector<std::string> Take();

  private:
    std::vector<std::string> messages_;
};

// An output directory and an input directory with reference files.
struct SessionDirectories {
    ScratchDirectory root;
    std::filesystem::path output = root.path() / "saida";
    std::filesystem::path input = root.path() / "entrada";
    SessionDirectories();

    std::filesystem::path Fci() const { return output / "FCI.txt"; }
    std::filesystem::path Errors() const { return output / "erro.txt"; }
    std::filesystem::path Log() const { return output / "log.txt"; }
};

// The library's messages, as Windows-1252 bytes.
inline constexpr const char* kNoSessionMessage =
    "-0   Fun\xE7\xE3o Inicia_FCI n\xE3o foi chamada antes de chamar uma fun\xE7\xE3o de registro";
inline constexpr const char* kWriteFailedPrefix = "Erro ao tentar escrever no arquivo ";
std::string WriteFailedMessage(const std::filesystem::path& file);

}  // namespace robustness
