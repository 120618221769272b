/*
 * Loads a whole file into memory and turns it into text, with each failure message starting with
 * the file's path. ReadTextFile takes the bytes from ReadFileBytes, turns workbooks away by their
 * first bytes, and only then decodes.
 */
#include "input_file.h"

#include <fstream>
#include <iterator>

namespace corvella::cli {

OrFailure<std::string> ReadFileBytes(const std::filesystem::path& file) {
    std::error_code error;
    // Tested before opening, so that a folder gets its own message rather than a general read
    // failure.
    if (std::filesystem::is_directory(file, error)) return Failure{file.string() + ": is a folder"};
    std::ifstream in(file, std::ios::binary);
    if (!in) return Failure{file.string() + ": cannot be read"};
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return Failure{file.string() + ": cannot be read"};
    return bytes;
}

namespace {

// Zip (.xlsx, .ods) and OLE (.xls) files start with these bytes.
bool IsWorkbook(std::string_view bytes) {
    return bytes.starts_with("PK\x03\x04") || bytes.starts_with("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
}

}  // namespace

OrFailure<TextFile> ReadTextFile(const std::filesystem::path& file, std::optional<Encoding> forced) {
    auto bytes = ReadFileBytes(file);
    if (auto* failure = std::get_if<Failure>(&bytes)) return *failure;
    // Must precede decoding, so that the user is told to save as CSV instead of being shown a
    // decoding error.
    if (IsWorkbook(std::get<std::string>(bytes))) {
        return Failure{
            file.string() +
            ": is a spreadsheet workbook, not a CSV file: open it in the spreadsheet program and save "
            "it as CSV (separated by semicolons or commas)"};
    }
    auto decoded = DecodeFile(std::get<std::string>(bytes), forced);
    if (const auto* error = std::get_if<DecodeError>(&decoded)) {
        return Failure{file.string() + ": line " + std::to_string(error->line) + ", character " +
                       std::to_string(error->column) + ": " + error->message};
    }
    DecodedFile& text = std::get<DecodedFile>(decoded);
    // Only the text is moved out, so the warning can still be read for the second field.
    return TextFile{std::move(text.text), text.warning.empty() ? "" : file.string() + ": " + text.warning};
}

}  // namespace corvella::cli
