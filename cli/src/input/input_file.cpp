/*
 * Loads an input file whole, as bytes or as UTF-8 text, or only its first bytes, and gives a
 * Failure in place of the content when that cannot be done. The two byte readers take a C stream
 * from OpenInput and must close it themselves; the text reader joins the pieces of a TextStream.
 */
#include "input/input_file.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "language/translation.h"
#include "text/input_open.h"
#include "text/text_stream.h"

namespace corvella::cli {

OrFailure<std::string> ReadFileBytes(const std::filesystem::path& file, std::uintmax_t max_bytes) {
    auto opened = OpenInput(file);
    if (auto* failure = std::get_if<Failure>(&opened)) return *failure;
    std::FILE* stream = std::get<std::FILE*>(opened);
    std::string bytes;
    std::string piece(1 << 16, '\0');
    bool too_large = false;
    for (std::size_t got; (got = std::fread(piece.data(), 1, piece.size(), stream)) > 0;) {
        // Compares the piece with the room left, which cannot overflow as a sum could: with a
        // limit of 100 and 90 bytes held, a piece of 10 fits and one of 11 does not.
        if (got > max_bytes - std::min<std::uintmax_t>(bytes.size(), max_bytes)) {
            too_large = true;
            break;
        }
        bytes.append(piece, 0, got);
    }
    // Asked before the stream is closed, because fread returns 0 both at the end and on an error.
    const bool failed = std::ferror(stream) != 0;
    std::fclose(stream);
    if (too_large) return TooLarge(file, max_bytes);
    if (failed) return Failure{Fill(Tr("{1}: cannot be read"), {file.string()})};
    return bytes;
}

OrFailure<std::string> FirstBytes(const std::filesystem::path& file, std::size_t count) {
    std::string bytes(count, '\0');
    auto opened = OpenInput(file);
    if (auto* failure = std::get_if<Failure>(&opened)) return *failure;
    std::FILE* stream = std::get<std::FILE*>(opened);
    // Cuts the buffer to what was read: a file of 3 bytes gives 3 when 8 were asked.
    bytes.resize(std::fread(bytes.data(), 1, count, stream));
    std::fclose(stream);
    return bytes;
}

OrFailure<TextFile> ReadTextFile(const std::filesystem::path& file, std::optional<Encoding> forced,
                                 std::uintmax_t max_bytes) {
    // The same reading as the items file's, whole: one set of rules for
    // encodings, workbooks and their messages.
    auto opened = TextStream::Open(file, forced, max_bytes);
    if (auto* failure = std::get_if<Failure>(&opened)) return *failure;
    TextStream& stream = *std::get<std::unique_ptr<TextStream>>(opened);
    TextFile text{std::string(), stream.warning()};
    for (std::string piece;;) {
        auto more = stream.Next(piece);
        if (auto* failure = std::get_if<Failure>(&more)) return *failure;
        if (!std::get<bool>(more)) break;
        text.text += piece;
    }
    // Done on the joined text, since a letter and its combining accent may arrive in different
    // pieces.
    text.text = NormaliseNfc(text.text);
    return text;
}

}  // namespace corvella::cli
