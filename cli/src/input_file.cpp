#include "input_file.h"

#include <fstream>
#include <iterator>

namespace corvella::cli {

namespace {
using Result = std::variant<std::string, std::string>;
}  // namespace

Result ReadFileBytes(const std::filesystem::path& file) {
    std::error_code error;
    if (std::filesystem::is_directory(file, error)) return Result(std::in_place_index<1>, file.string() + ": is a folder");
    std::ifstream in(file, std::ios::binary);
    if (!in) return Result(std::in_place_index<1>, file.string() + ": cannot be read");
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return Result(std::in_place_index<1>, file.string() + ": cannot be read");
    return Result(std::in_place_index<0>, std::move(bytes));
}

Result ReadTextFile(const std::filesystem::path& file, Encoding encoding) {
    auto bytes = ReadFileBytes(file);
    if (bytes.index() == 1) return bytes;
    auto decoded = DecodeFile(std::get<0>(bytes), encoding);
    if (const auto* error = std::get_if<DecodeError>(&decoded)) {
        return Result(std::in_place_index<1>, file.string() + ": line " + std::to_string(error->line) +
                                                  ", character " + std::to_string(error->column) + ": " +
                                                  error->message);
    }
    return Result(std::in_place_index<0>, std::get<std::string>(std::move(decoded)));
}

}  // namespace corvella::cli
