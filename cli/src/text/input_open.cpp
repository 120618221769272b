/*
 * Turns a path into an open stream or a message fit to show a person. OpenInput does the opening
 * and words each refusal; CheckInput runs it and closes the stream at once, so both refuse the
 * same files in the same words. TooLarge measures nothing and only words the refusal.
 */
#include "text/input_open.h"

#include <string>

#include "language/translation.h"
#include "platform/cli_platform.h"

namespace corvella::cli {

// On success the caller owns the stream and must fclose it.
OrFailure<std::FILE*> OpenInput(const std::filesystem::path& file) {
    auto opened = platform::OpenRegularFile(file);
    if (auto* stream = std::get_if<std::FILE*>(&opened)) return *stream;
    switch (std::get<platform::OpenProblem>(opened)) {
        case platform::OpenProblem::Missing:
            return Failure{Fill(Tr("file not found: {1}"), {file.string()})};
        case platform::OpenProblem::Folder:
            return Failure{Fill(Tr("{1}: is a folder"), {file.string()})};
        case platform::OpenProblem::NotRegular:
            return Failure{Fill(Tr("{1}: is not a regular file (a pipe or a device): save the data in a file "
                                   "and give that"),
                                {file.string()})};
        case platform::OpenProblem::Unreadable:
            break;
    }
    return Failure{Fill(Tr("{1}: cannot be read"), {file.string()})};
}

OrFailure<bool> CheckInput(const std::filesystem::path& file) {
    auto opened = OpenInput(file);
    if (auto* failure = std::get_if<Failure>(&opened)) return *failure;
    std::fclose(std::get<std::FILE*>(opened));
    return true;
}

Failure TooLarge(const std::filesystem::path& file, std::uintmax_t limit) {
    // The shift drops any remainder, so limits are best whole: 64 << 20 shows as 64, anything
    // below 1 << 20 as 0.
    return Failure{Fill(Tr("{1}: is larger than {2} MB, more than such a file ever holds: refused"),
                        {file.string(), std::to_string(limit >> 20)})};
}

}  // namespace corvella::cli
