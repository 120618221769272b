// Drives the Windows demo as a user would, through window messages: starts
// corvella-demo.exe, finds its window and controls by their identifiers,
// checks that they stand as described, sets the two folders, clicks the
// scripted session (the popup's whole-file command among them), answers
// every message box with OK, and closes the window with "Sair". Each box
// goes to the transcript, in the words the Linux face's transcript uses.
//
// Usage: demo_driver DEMO_EXE OUTPUT_FOLDER INPUT_FOLDER TRANSCRIPT [SCREENSHOT.bmp]
// With a screenshot file, the window as it opens is saved there first.
// Exits 0 when the window was as described and every step went through.
//
//    or: demo_driver --start-error DEMO_EXE TRANSCRIPT
// For a demo that cannot load its library: the box it shows instead of
// the window is answered and written to the transcript; exits 0 when the
// program then ends with status 1, without a window.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "form_description.h"
#include "program_paths.h"
#include "scripted_session.h"
#include "utf16.h"

namespace {

using demo::ControlId;
using Clock = std::chrono::steady_clock;

int g_failures = 0;

void Fail(const std::string& what) {
    std::fprintf(stderr, "FAIL: %s\n", what.c_str());
    ++g_failures;
}

std::string Narrow(std::wstring_view text) { return demo::Utf16ToUtf8(text); }

// Asked of the window itself: GetWindowText gives another program's edit
// fields as empty.
std::string TextOf(HWND window) {
    const auto length = static_cast<std::size_t>(::SendMessageW(window, WM_GETTEXTLENGTH, 0, 0));
    std::wstring text(length + 1, L'\0');
    const auto copied = static_cast<std::size_t>(::SendMessageW(
        window, WM_GETTEXT, static_cast<WPARAM>(text.size()), reinterpret_cast<LPARAM>(text.data())));
    return Narrow(std::wstring_view(text).substr(0, std::min(copied, length)));
}

std::string ClassOf(HWND window) {
    wchar_t name[128] = {};
    ::GetClassNameW(window, name, 128);
    return Narrow(name);
}

template <typename Found>
auto WaitFor(Found find, std::chrono::milliseconds limit) -> decltype(find()) {
    const auto end = Clock::now() + limit;
    for (;;) {
        if (auto found = find()) return found;
        if (Clock::now() > end) return {};
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// A control found by its identifier, from the window down the windows that
// hold it.
HWND FindControl(HWND form, ControlId id) {
    if (id == ControlId::Form1) return form;
    HWND holder = FindControl(form, demo::WindowPlaceOf(id).holder);
    return holder == nullptr ? nullptr : ::GetDlgItem(holder, static_cast<int>(id));
}

// A visible top-level window of the demo's process, of a class: its form
// (the form's class), a message box ("#32770"), a popup menu ("#32768").
struct WindowSearch {
    DWORD process;
    std::string windowClass;
    HWND found;
};

BOOL CALLBACK NoteWindow(HWND window, LPARAM context) {
    auto* search = reinterpret_cast<WindowSearch*>(context);
    DWORD owner = 0;
    ::GetWindowThreadProcessId(window, &owner);
    if (owner != search->process || !::IsWindowVisible(window) || ClassOf(window) != search->windowClass)
        return TRUE;
    search->found = window;
    return FALSE;
}

HWND ShowingWindow(DWORD process, std::string_view windowClass) {
    WindowSearch search{process, std::string(windowClass), nullptr};
    ::EnumWindows(&NoteWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND ShowingBox(DWORD process) { return ShowingWindow(process, "#32770"); }

// The box's text is its static control 0xFFFF; its icon, a static holding
// an icon (identifier 20 on Windows, stc1 on wine).
bool HasIcon(HWND box) {
    for (const int id : {20, 0x0440}) {
        HWND icon = ::GetDlgItem(box, id);
        if (icon != nullptr && ::IsWindowVisible(icon) && ::SendMessageW(icon, STM_GETICON, 0, 0) != 0)
            return true;
    }
    return false;
}

struct Session {
    HWND form;
    DWORD process;
    std::string output;
    std::string input;
    std::string transcript;
};

// Answers the boxes a click shows. After each, the demo is asked for
// nothing (WM_NULL): the answer comes once it waits for messages again,
// either in its next box or idle with the click done.
int AnswerBoxes(Session& session, std::chrono::milliseconds firstWait) {
    int answered = 0;
    for (auto wait = firstWait;; wait = std::chrono::milliseconds(300)) {
        HWND box = WaitFor([&] { return ShowingBox(session.process); }, wait);
        if (box == nullptr) return answered;
        // The text is set before the box shows; read it once it settled.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        HWND text = ::GetDlgItem(box, 0xFFFF);
        session.transcript += demo::scripted::TranscriptLine(TextOf(box), HasIcon(box),
                                                             text != nullptr ? TextOf(text) : "<no text>",
                                                             session.output, session.input);
        ::PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        if (!WaitFor([&] { return !::IsWindow(box); }, std::chrono::seconds(20)))
            Fail("a message box did not close on OK: " + TextOf(box));
        ++answered;
        DWORD_PTR ignored = 0;
        if (session.form != nullptr &&
            !::SendMessageTimeoutW(session.form, WM_NULL, 0, 0, SMTO_NORMAL, 120000, &ignored))
            Fail("the demo did not wait for messages again within two minutes");
    }
}

// A right click on the white panel, below the legend (where no control
// has a menu of its own): the window's popup menu must show; Down and Enter
// choose its first command, which must run the whole file (the transcript
// and the files show it did).
void ChooseFromPopupMenu(HWND form, DWORD process) {
    HWND panel = FindControl(form, ControlId::Panel1);
    const LPARAM at = MAKELPARAM(10, 300);
    ::PostMessageW(panel, WM_RBUTTONDOWN, MK_RBUTTON, at);
    ::PostMessageW(panel, WM_RBUTTONUP, 0, at);
    HWND menu = WaitFor([&] { return ShowingWindow(process, "#32768"); }, std::chrono::seconds(30));
    if (menu == nullptr) {
        Fail("a right click shows no popup menu");
        return;
    }
    for (const WPARAM key : {VK_DOWN, VK_RETURN}) {
        ::PostMessageW(menu, WM_KEYDOWN, key, 0);
        ::PostMessageW(menu, WM_KEYUP, key, 0);
    }
}

// A click as the button sends it: its parent is told.
void PostClick(const Session& session, ControlId id) {
    HWND form = session.form;
    if (id == demo::Window().popupCommand) {
        ChooseFromPopupMenu(form, session.process);
        return;
    }
    HWND button = FindControl(form, id);
    if (button == nullptr) {
        Fail("no control " + std::string(demo::Describe(id).name));
        return;
    }
    ::PostMessageW(::GetParent(button), WM_COMMAND, MAKEWPARAM(static_cast<int>(id), BN_CLICKED),
                   reinterpret_cast<LPARAM>(button));
}

void CheckFrame(HWND form) {
    const demo::WindowDescription& window = demo::Window();
    if (TextOf(form) != window.title) Fail("title: " + TextOf(form));
    RECT client{};
    ::GetClientRect(form, &client);
    if (client.right != window.clientWidth || client.bottom != window.clientHeight)
        Fail("client area " + std::to_string(client.right) + "x" + std::to_string(client.bottom));
    const LONG_PTR style = ::GetWindowLongPtrW(form, GWL_STYLE);
    if (style & (WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX))
        Fail("the frame can be resized or minimised");
    if (!(style & WS_SYSMENU)) Fail("the frame has no close box");
}

// The system's window class of each kind of control; nullptr for the
// panels and pages, which are the demo's own.
const char* WindowClassOf(demo::ControlKind kind) {
    switch (kind) {
        case demo::ControlKind::Label:
            return "Static";
        case demo::ControlKind::GroupBox:
        case demo::ControlKind::BrowseButton:
        case demo::ControlKind::Button:
            return "Button";
        case demo::ControlKind::Edit:
            return "Edit";
        case demo::ControlKind::TabControl:
            return "SysTabControl32";
        default:
            return nullptr;
    }
}

// Each control: there, of its class, with its text, where described; the
// pages of a tab control showing only the first page.
void CheckControls(HWND form) {
    for (const demo::ControlDescription& control : demo::Controls()) {
        const std::string name(control.name);
        HWND window = FindControl(form, control.id);
        if (window == nullptr) {
            Fail("no control " + name);
            continue;
        }
        if (const char* expectedClass = WindowClassOf(control.kind);
            expectedClass != nullptr && ClassOf(window) != expectedClass)
            Fail(name + " is a " + ClassOf(window));
        const bool captioned =
            control.kind == demo::ControlKind::Label || control.kind == demo::ControlKind::Button ||
            control.kind == demo::ControlKind::GroupBox || control.kind == demo::ControlKind::BrowseButton;
        if (captioned && TextOf(window) != control.text) Fail(name + " reads \"" + TextOf(window) + "\"");
        if (control.kind == demo::ControlKind::TabPage) {
            const bool opening =
                control.id == demo::Window().firstPage || control.parent == ControlId::PageControl1;
            if (static_cast<bool>(::IsWindowVisible(window)) != opening)
                Fail(name + (opening ? " is not showing" : " is showing"));
            continue;
        }
        RECT place{};
        ::GetWindowRect(window, &place);
        ::MapWindowPoints(HWND_DESKTOP, ::GetParent(window), reinterpret_cast<POINT*>(&place), 2);
        const demo::Rect expected = demo::WindowPlaceOf(control.id).place;
        if (place.left != expected.left || place.top != expected.top ||
            place.right - place.left != expected.width || place.bottom - place.top != expected.height)
            Fail(name + " stands at " + std::to_string(place.left) + "," + std::to_string(place.top));
    }
}

HWND FocusOf(DWORD thread) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    return ::GetGUIThreadInfo(thread, &info) ? info.hwndFocus : nullptr;
}

// A key as the keyboard sends it: to the control that has the focus (the
// demo's message loop hands it to IsDialogMessageW).
void PostKey(HWND form, DWORD thread, WPARAM key) {
    HWND focused = FocusOf(thread);
    HWND target = focused != nullptr ? focused : form;
    ::PostMessageW(target, WM_KEYDOWN, key, 1);
    ::PostMessageW(target, WM_KEYUP, key, 0xC0000001);
}

// The page a control stands on, if any.
ControlId PageOf(ControlId id) {
    for (ControlId parent = demo::Describe(id).parent; parent != ControlId::Form1;
         parent = demo::Describe(parent).parent) {
        if (demo::Describe(parent).kind == demo::ControlKind::TabPage) return parent;
    }
    return ControlId::Form1;
}

// From the first control, Tab reaches every control that takes it, in the
// described order, on the pages showing (the window's own page and the
// inner page it opened with), ending on the bottom "Sair". A tab control
// passes Tab on to its page.
void CheckTabOrder(HWND form, DWORD thread) {
    std::vector<ControlId> expected;
    for (const demo::ControlDescription& control : demo::Controls()) {
        const ControlId page = PageOf(control.id);
        const bool showing = page == ControlId::Form1 ||
                             demo::Describe(page).parent == ControlId::PageControl1 ||
                             page == demo::Window().firstPage;
        if (control.tabStop && control.kind != demo::ControlKind::TabControl && showing)
            expected.push_back(control.id);
    }
    if (FocusOf(thread) != FindControl(form, expected.front())) Fail("the focus is not on the first control");
    for (std::size_t i = 1; i < expected.size(); ++i) {
        PostKey(form, thread, VK_TAB);
        HWND wanted = FindControl(form, expected[i]);
        if (!WaitFor([&] { return FocusOf(thread) == wanted; }, std::chrono::seconds(10))) {
            Fail("Tab does not go on to " + std::string(demo::Describe(expected[i]).name));
            return;
        }
    }
}

// Keys as the keyboard types them, into the window in front: Ctrl held
// while key is pressed (the state of Ctrl is read from the keyboard, not
// from a message).
void TypeWithCtrl(HWND form, WORD key, bool shift) {
    ::SetForegroundWindow(form);
    std::vector<INPUT> inputs;
    const auto press = [&inputs](WORD virtualKey, bool up) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = virtualKey;
        input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
        inputs.push_back(input);
    };
    press(VK_CONTROL, false);
    if (shift) press(VK_SHIFT, false);
    press(key, false);
    press(key, true);
    if (shift) press(VK_SHIFT, true);
    press(VK_CONTROL, true);
    ::SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

// Ctrl+Tab shows the next inner page with the focus on its first button;
// Ctrl+Shift+Tab comes back.
void CheckPageKeys(HWND form, DWORD thread) {
    struct Step {
        bool shift;
        ControlId page;
        ControlId focus;
    };
    for (const Step& step : {Step{false, ControlId::TabSheet12, ControlId::Button44},
                             Step{true, ControlId::TabSheet11, ControlId::Button179}}) {
        TypeWithCtrl(form, VK_TAB, step.shift);
        HWND page = FindControl(form, step.page);
        HWND focus = FindControl(form, step.focus);
        if (!WaitFor([&] { return ::IsWindowVisible(page) && FocusOf(thread) == focus; },
                     std::chrono::seconds(10)))
            Fail(std::string(step.shift ? "Ctrl+Shift+Tab" : "Ctrl+Tab") + " does not show " +
                 std::string(demo::Describe(step.page).name) + " with the focus on " +
                 std::string(demo::Describe(step.focus).name));
    }
}

// The window, frame included, as the screen shows it: a 32-bit BMP file.
bool SaveScreenshot(HWND form, const wchar_t* path) {
    ::SetForegroundWindow(form);
    ::RedrawWindow(form, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    RECT place{};
    ::GetWindowRect(form, &place);
    const int width = place.right - place.left;
    const int height = place.bottom - place.top;
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = -height;  // top row first
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_RGB;
    void* pixels = nullptr;
    HDC screen = ::GetDC(nullptr);
    HDC memory = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateDIBSection(screen, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS,
                                        &pixels, nullptr, 0);
    bool saved = false;
    if (bitmap != nullptr) {
        HGDIOBJ previous = ::SelectObject(memory, bitmap);
        ::BitBlt(memory, 0, 0, width, height, screen, place.left, place.top, SRCCOPY);
        ::GdiFlush();
        const DWORD imageSize = static_cast<DWORD>(width) * static_cast<DWORD>(height) * 4;
        BITMAPFILEHEADER file{};
        file.bfType = 0x4D42;  // "BM"
        file.bfOffBits = sizeof file + sizeof header;
        file.bfSize = file.bfOffBits + imageSize;
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(&file), sizeof file);
        out.write(reinterpret_cast<const char*>(&header), sizeof header);
        out.write(static_cast<const char*>(pixels), imageSize);
        saved = static_cast<bool>(out);
        ::SelectObject(memory, previous);
        ::DeleteObject(bitmap);
    }
    ::DeleteDC(memory);
    ::ReleaseDC(nullptr, screen);
    return saved;
}

}  // namespace

PROCESS_INFORMATION Start(const std::wstring& program) {
    std::wstring commandLine = L"\"" + program + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &process)) {
        std::fprintf(stderr, "FAIL: the demo did not start (error %lu)\n", ::GetLastError());
        std::exit(1);
    }
    return process;
}

// The program ends within 30 seconds with its status (or is ended, and the
// failure told as what did not end it); its handles are let go.
void ExpectEnd(const PROCESS_INFORMATION& process, DWORD status, const std::string& what) {
    if (::WaitForSingleObject(process.hProcess, 30000) != WAIT_OBJECT_0) {
        Fail(what + " did not end the program");
        ::TerminateProcess(process.hProcess, status + 1);
    }
    DWORD exitCode = status + 1;
    ::GetExitCodeProcess(process.hProcess, &exitCode);
    if (exitCode != status) Fail("the program ended with " + std::to_string(exitCode));
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
}

int CheckStartError(const std::wstring& program, const wchar_t* transcriptPath) {
    const PROCESS_INFORMATION process = Start(program);
    Session session{nullptr, process.dwProcessId, {}, {}, {}};
    if (AnswerBoxes(session, std::chrono::seconds(120)) != 1) Fail("not one message box before the end");
    if (ShowingWindow(process.dwProcessId, demo::Window().formClass) != nullptr) Fail("the window opened");
    ExpectEnd(process, 1, "its message");
    std::ofstream(transcriptPath, std::ios::binary) << session.transcript;
    return g_failures == 0 ? 0 : 1;
}

int wmain(int argc, wchar_t** argv) {
    if (argc == 4 && std::wstring_view(argv[1]) == L"--start-error") return CheckStartError(argv[2], argv[3]);
    if (argc != 5 && argc != 6) {
        std::fprintf(stderr,
                     "usage: demo_driver DEMO_EXE OUTPUT_FOLDER INPUT_FOLDER TRANSCRIPT [SCREENSHOT.bmp]\n");
        return 2;
    }
    const std::wstring program = argv[1];
    Session session{nullptr, 0, Narrow(argv[2]), Narrow(argv[3]), {}};

    const PROCESS_INFORMATION process = Start(program);
    session.process = process.dwProcessId;
    ::WaitForInputIdle(process.hProcess, 60000);
    session.form = WaitFor([&] { return ShowingWindow(session.process, demo::Window().formClass); },
                           std::chrono::seconds(120));
    if (session.form == nullptr) {
        HWND box = ShowingBox(session.process);
        std::fprintf(stderr, "FAIL: no window of the form's class%s%s\n", box ? "; a box says: " : "",
                     box ? TextOf(::GetDlgItem(box, 0xFFFF)).c_str() : "");
        ::TerminateProcess(process.hProcess, 1);
        return 1;
    }

    CheckFrame(session.form);
    CheckControls(session.form);
    // Shown, the window proposes the program's drive and folder.
    const std::string programPath = Narrow(program);
    HWND edit1 = FindControl(session.form, ControlId::Edit1);
    HWND edit2 = FindControl(session.form, ControlId::Edit2);
    if (TextOf(edit1) != demo::DriveRootOf(programPath)) Fail("Edit1 proposes " + TextOf(edit1));
    if (TextOf(edit2) != demo::DirectoryOf(programPath)) Fail("Edit2 proposes " + TextOf(edit2));
    if (argc == 6 && !SaveScreenshot(session.form, argv[5])) Fail("no screenshot written");

    ::SendMessageW(edit1, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(argv[2]));
    ::SendMessageW(edit2, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(argv[3]));
    for (const ControlId click : demo::scripted::kClicks) {
        PostClick(session, click);
        if (AnswerBoxes(session, std::chrono::seconds(60)) == 0) {
            const bool popup = click == demo::Window().popupCommand;
            Fail((popup ? std::string("the popup command") : std::string(demo::Describe(click).name)) +
                 " showed no message");
        }
    }

    // The keyboard: Tab goes round the controls in order, from the first;
    // Enter on the bottom "Sair" ends the program.
    CheckTabOrder(session.form, process.dwThreadId);
    CheckPageKeys(session.form, process.dwThreadId);
    HWND bottomExit = FindControl(session.form, ControlId::Button7);
    for (int presses = 0; presses < 20 && FocusOf(process.dwThreadId) != bottomExit; ++presses) {
        PostKey(session.form, process.dwThreadId, VK_TAB);
        WaitFor([&] { return FocusOf(process.dwThreadId) == bottomExit; }, std::chrono::milliseconds(500));
    }
    PostKey(session.form, process.dwThreadId, VK_RETURN);
    ExpectEnd(process, 0, "Enter on Sair");

    std::ofstream(argv[4], std::ios::binary) << session.transcript;
    std::fprintf(stderr, "%d message boxes answered; %d failures\n",
                 static_cast<int>(std::count(session.transcript.begin(), session.transcript.end(), '\n')),
                 g_failures);
    return g_failures == 0 ? 0 : 1;
}
