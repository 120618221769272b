#include "input/input_file.h"

#include <cstdio>
#include <fstream>
#include <iterator>

#include "text/text_stream.h"
#include "text/translation.h"

namespace corvella::cli {

OrFailure<std::string> ReadFileBytes(const std::filesystem::path& file) {
    std::error_code error;
    if (std::filesystem::is_directory(file, error))
        return Failure{Fill(Tr("{1}: is a folder"), {file.string()})};
    std::ifstream in(file, std::ios::binary);
    if (!in) return Failure{Fill(Tr("{1}: cannot be read"), {file.string()})};
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return Failure{Fill(Tr("{1}: cannot be read"), {file.string()})};
    return bytes;
}

std::string FirstBytes(const std::filesystem::path& file, std::size_t count) {
    std::string bytes(count, '\0');
    std::FILE* stream = std::fopen(file.string().c_str(), "rb");
    if (stream == nullptr) return {};
    bytes.resize(std::fread(bytes.data(), 1, count, stream));
    std::fclose(stream);
    return bytes;
}

OrFailure<TextFile> ReadTextFile(const std::filesystem::path& file, std::optional<Encoding> forced) {
    // The same reading as the items file's, whole: one set of rules for
    // encodings, workbooks and their messages.
    auto opened = TextStream::Open(file, forced);
    if (auto* failure = std::get_if<Failure>(&opened)) return *failure;
    TextStream& stream = *std::get<std::unique_ptr<TextStream>>(opened);
    TextFile text{std::string(), stream.warning()};
    for (std::string piece;;) {
        auto more = stream.Next(piece);
        if (auto* failure = std::get_if<Failure>(&more)) return *failure;
        if (!std::get<bool>(more)) break;
        text.text += piece;
    }
    text.text = NormaliseNfc(text.text);
    return text;
}

}  // namespace corvella::cli
