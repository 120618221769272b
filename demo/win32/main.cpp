// demo: one window that calls every export of the Corvella library (the
// Win32 face).
#include <windows.h>

#include <string>
#include <variant>

#include "Unit1.h"
#include "library_functions.h"
#include "program_paths.h"
#include "shared_library.h"
#include "utf16.h"

namespace {

void ShowStartError(const std::string& text) {
    ::MessageBoxW(nullptr, demo::Utf8ToUtf16(text).c_str(),
                  demo::Utf8ToUtf16(demo::Window().programTitle).c_str(), MB_OK | MB_ICONERROR);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE /*previous*/, PWSTR /*commandLine*/, int /*show*/) {
    // Every library function the window calls, before the window opens.
    const std::string programFolder = demo::DirectoryOf(demo::platform::ProgramFile());
    auto loaded = demo::LoadLibraryFunctions(demo::LibraryCandidates(programFolder));
    if (const auto* problem = std::get_if<std::string>(&loaded)) {
        ShowStartError(*problem);
        return 1;
    }
    demo::UseLibrary(std::get<demo::LibraryFunctions>(loaded));

    TForm1 Form1(instance);
    if (!Form1.Create()) {
        ShowStartError("A janela não pôde ser criada.");
        return 1;
    }
    Form1.Show();
    MSG message{};
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        // Ctrl+Tab through the inner pages; Tab, Enter, Alt+R and the arrow
        // keys as in a dialog.
        if (Form1.Handle() != nullptr &&
            (Form1.SwitchesPage(message) || ::IsDialogMessageW(Form1.Handle(), &message)))
            continue;
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}
