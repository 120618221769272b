#include "input_file.h"

#include <fstream>
#include <iterator>

namespace corvella::cli {

OrFailure<std::string> ReadFileBytes(const std::filesystem::path& file) {
    std::error_code error;
    if (std::filesystem::is_directory(file, error)) return Failure{file.string() + ": is a folder"};
    std::ifstream in(file, std::ios::binary);
    if (!in) return Failure{file.string() + ": cannot be read"};
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return Failure{file.string() + ": cannot be read"};
    return bytes;
}

OrFailure<std::string> ReadTextFile(const std::filesystem::path& file, Encoding encoding) {
    auto bytes = ReadFileBytes(file);
    if (auto* failure = std::get_if<Failure>(&bytes)) return *failure;
    auto decoded = DecodeFile(std::get<std::string>(bytes), encoding);
    if (const auto* error = std::get_if<DecodeError>(&decoded)) {
        return Failure{file.string() + ": line " + std::to_string(error->line) + ", character " +
                       std::to_string(error->column) + ": " + error->message};
    }
    return std::get<std::string>(std::move(decoded));
}

}  // namespace corvella::cli
