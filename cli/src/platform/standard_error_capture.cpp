/*
 * Runs a callback while standard error goes to a temporary file, then restores it and returns the
 * text.
 */
#include <cstdio>
#include <string>

#include "platform/cli_platform.h"

namespace corvella::cli::platform {

std::string CaptureStandardError(const std::function<void()>& call) {
    constexpr std::size_t kKeptBytes = 64 * 1024;
    std::FILE* capture = std::tmpfile();
    const int saved = capture == nullptr ? -1 : RedirectStandardError(capture);
    // Runs even when redirection failed; its messages then go to the usual standard error and the
    // result is empty.
    call();
    if (saved < 0) {
        if (capture != nullptr) std::fclose(capture);
        return {};
    }
    RestoreStandardError(saved);
    std::string captured;
    if (std::fseek(capture, 0, SEEK_SET) == 0) {
        char piece[4096];
        for (std::size_t got;
             captured.size() < kKeptBytes && (got = std::fread(piece, 1, sizeof piece, capture)) > 0;)
            captured.append(piece, got);
    }
    std::fclose(capture);
    return captured;
}

}  // namespace corvella::cli::platform
