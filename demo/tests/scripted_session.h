// One session of clicks that both faces of the window are driven through
// (the Qt face in-process on Linux, the Win32 face by window messages under
// wine), and the transcript of the message boxes it shows: the two
// transcripts, and the files the library wrote, must be the same.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "form_description.h"

namespace demo::scripted {

// In order: a record before any session (the library's guard, then the
// window's error); the popup's whole-file command; the version; a validator
// that passes; one that reads a reference file, with the session closed.
inline constexpr std::array<ControlId, 5> kClicks{
    ControlId::Button1, ControlId::Sequencia0000000504500460046509901, ControlId::Button54,
    ControlId::Button38, ControlId::Button53};

// The folders a transcript names by these words, so that a Windows path
// and a Linux one read the same.
inline constexpr std::string_view kOutputWord = "<saida>";
inline constexpr std::string_view kInputWord = "<entrada>";

inline void ReplaceAll(std::string& text, std::string_view what, std::string_view with) {
    if (what.empty()) return;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

// One box as a line: "[caption] (error icon) text", line breaks as "\n".
inline std::string TranscriptLine(std::string caption, bool errorIcon, std::string text,
                                  std::string_view outputFolder, std::string_view inputFolder) {
    for (std::string* part : {&caption, &text}) {
        ReplaceAll(*part, outputFolder, kOutputWord);
        ReplaceAll(*part, inputFolder, kInputWord);
        ReplaceAll(*part, "\r\n", "\\n");
        ReplaceAll(*part, "\n", "\\n");
    }
    return "[" + caption + "]" + (errorIcon ? " (error icon) " : " ") + text + "\n";
}

}  // namespace demo::scripted
