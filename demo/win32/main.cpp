// demo: one window that calls every export of the Corvella library (the
// Win32 face).
#include <windows.h>

#include <string>
#include <variant>

#include "Unit1.h"
#include "library_functions.h"
#include "utf16.h"

namespace {

std::string ProgramFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    return demo::Utf16ToUtf8(path.substr(0, path.find_last_of(L'\\')));
}

void ShowStartError(const std::string& text) {
    ::MessageBoxW(nullptr, demo::Utf8ToUtf16(text).c_str(),
                  demo::Utf8ToUtf16(demo::Window().programTitle).c_str(), MB_OK | MB_ICONERROR);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE /*previous*/, PWSTR /*commandLine*/, int /*show*/) {
    // Every library function the window calls, before the window opens.
    auto loaded = demo::LoadLibraryFunctions(demo::LibraryCandidates(ProgramFolder()));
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
    MSG message;
    while (::GetMessageW(&message, nullptr, 0, 0) > 0) {
        // Tab, Enter, Alt+R and the arrow keys as in a dialog.
        if (Form1.Handle() != nullptr && ::IsDialogMessageW(Form1.Handle(), &message)) continue;
        ::TranslateMessage(&message);
        ::DispatchMessageW(&message);
    }
    return static_cast<int>(message.wParam);
}
