// The Win32 face's side of the handlers (fields, boxes, the file dialog,
// clicks) and the window's messages.
#include "Unit1.h"

#include <commctrl.h>
#include <commdlg.h>
#include <windowsx.h>

#include "library_functions.h"
#include "shared_library.h"
#include "utf16.h"

namespace {

using demo::ControlId;

std::wstring Wide(std::string_view utf8) { return demo::Utf8ToUtf16(utf8); }

std::wstring WindowText(HWND window) {
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
    const int length = ::GetWindowTextW(window, text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<std::size_t>(length > 0 ? length : 0));
    return text;
}

TForm1* FormOf(HWND window) { return reinterpret_cast<TForm1*>(::GetWindowLongPtrW(window, GWLP_USERDATA)); }

}  // namespace

TForm1::TForm1(HINSTANCE instance)
    : instance_(instance), formClass_(Wide(demo::Window().formClass)), handlers_(*this, demo::Library()) {}

TForm1::~TForm1() {
    libraryRoute_.reset();
    if (window_ != nullptr) ::DestroyWindow(window_);
    if (popup_ != nullptr) ::DestroyMenu(popup_);
    for (HFONT font : {plainFont_, boldFont_, underlinedFont_, largeFont_}) {
        if (font != nullptr) ::DeleteObject(font);
    }
    for (HFONT font : fittedFonts_) ::DeleteObject(font);
    for (HICON icon : icons_) ::DestroyIcon(icon);
    for (HBITMAP glyph : glyphs_) ::DeleteObject(glyph);
}

void TForm1::ShowPlainMessage(const std::string& text) {
    ShowCaptionedBox(std::string(demo::Window().programTitle), text, demo::BoxIcon::None);
}

void TForm1::ShowCaptionedBox(const std::string& caption, const std::string& text, demo::BoxIcon icon) {
    const UINT type = MB_OK | (icon == demo::BoxIcon::Error ? MB_ICONERROR : 0);
    ::MessageBoxW(window_, Wide(text).c_str(), Wide(caption).c_str(), type);
}

std::string TForm1::FieldText(ControlId field) const { return demo::Utf16ToUtf8(WindowText(Control(field))); }

void TForm1::SetFieldText(ControlId field, const std::string& text) {
    ::SetWindowTextW(Control(field), Wide(text).c_str());
}

// The library opens paths with the ANSI functions: the field's text in the
// ANSI code page, "?" for what the page lacks (never a look-alike, which
// could name another folder than the one shown).
std::string TForm1::FieldAsPath(ControlId field) const {
    const std::wstring text = WindowText(Control(field));
    if (text.empty()) return {};
    const int length = static_cast<int>(text.size());
    const int size = ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), length, nullptr, 0,
                                           nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text.data(), length, bytes.data(), size, "?",
                          nullptr);
    return bytes;
}

std::string TForm1::ProgramPath() const { return demo::platform::ProgramFile(); }

std::optional<std::string> TForm1::ChooseFile(const std::string& initialFolder) {
    // Room for the longest path Windows has.
    std::wstring file(32768, L'\0');
    const std::wstring folder = Wide(initialFolder);
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = window_;
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = static_cast<DWORD>(file.size());
    dialog.lpstrInitialDir = folder.c_str();
    dialog.Flags = OFN_EXPLORER | OFN_HIDEREADONLY | OFN_ENABLESIZING | OFN_NOCHANGEDIR;
    if (!::GetOpenFileNameW(&dialog)) return std::nullopt;
    return demo::Utf16ToUtf8(file.c_str());
}

// What a click sends: the button's parent is told, and passes it on to the
// window (ContainerProc).
void TForm1::Click(ControlId button) {
    HWND control = Control(button);
    ::SendMessageW(::GetParent(control), WM_COMMAND, MAKEWPARAM(static_cast<int>(button), BN_CLICKED),
                   reinterpret_cast<LPARAM>(control));
}

void TForm1::Close() { ::SendMessageW(window_, WM_CLOSE, 0, 0); }

void TForm1::Show() {
    ::ShowWindow(window_, SW_SHOW);
    ::UpdateWindow(window_);
    // The focus starts on the first control Tab reaches.
    for (const demo::ControlDescription& control : demo::Controls()) {
        if (control.tabStop) {
            ::SetFocus(Control(control.id));
            break;
        }
    }
}

LRESULT CALLBACK TForm1::FormProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        auto* form = static_cast<TForm1*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        form->window_ = window;
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(form));
    }
    TForm1* form = FormOf(window);
    if (form == nullptr) return ::DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        // The window's last message: the form no longer has a window.
        ::SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        form->window_ = nullptr;
        return ::DefWindowProcW(window, message, wParam, lParam);
    }
    return form->HandleMessage(message, wParam, lParam);
}

LRESULT TForm1::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            OnCommand(LOWORD(wParam), HIWORD(wParam), reinterpret_cast<HWND>(lParam));
            return 0;
        case WM_NOTIFY: {
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            if (header->code == TCN_SELCHANGE) ShowSelectedPage(header->hwndFrom);
            return 0;
        }
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
            if (HBRUSH brush = BackgroundFor(reinterpret_cast<HWND>(lParam), reinterpret_cast<HDC>(wParam)))
                return reinterpret_cast<LRESULT>(brush);
            break;
        case WM_CONTEXTMENU:
            OnContextMenu(lParam);
            return 0;
        case WM_ACTIVATE:
            // As a dialog does: the control that had the focus gets it back
            // when the window is active again (after a message box).
            if (LOWORD(wParam) == WA_INACTIVE) {
                HWND focused = ::GetFocus();
                if (focused != nullptr && ::IsChild(window_, focused)) lastFocus_ = focused;
            } else if (lastFocus_ != nullptr && ::IsWindow(lastFocus_)) {
                ::SetFocus(lastFocus_);
                return 0;
            }
            break;
        case WM_SHOWWINDOW:
            // Each time the window is shown, it proposes the two folders.
            if (wParam) handlers_.FormShow();
            break;
        case WM_CLOSE:
            ::DestroyWindow(window_);
            return 0;
        case WM_DESTROY:
            ::PostQuitMessage(0);
            return 0;
        default:
            break;
    }
    return ::DefWindowProcW(window_, message, wParam, lParam);
}

void TForm1::OnCommand(WORD id, WORD code, HWND control) {
    // Enter, where no button is the default, arrives as IDOK: it presses
    // the button that has the focus, as in any Windows dialog.
    if (id == IDOK && control == nullptr) {
        HWND focused = ::GetFocus();
        for (const auto& [controlId, window] : controls_) {
            if (window == focused && ::SendMessageW(focused, WM_GETDLGCODE, 0, 0) & DLGC_BUTTON) {
                Click(controlId);
                return;
            }
        }
        return;
    }
    // A button's click, or the popup menu's command (no control).
    if (code == BN_CLICKED || (code == 0 && control == nullptr))
        handlers_.Clicked(static_cast<ControlId>(id));
}

void TForm1::OnContextMenu(LPARAM lParam) {
    POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    // From the keyboard (Shift+F10, the menu key): at the window's corner.
    if (at.x == -1 && at.y == -1) {
        at = {0, 0};
        ::ClientToScreen(window_, &at);
    }
    const UINT command =
        ::TrackPopupMenu(popup_, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y,
                         0, window_, nullptr);
    if (command != 0) handlers_.Clicked(static_cast<ControlId>(command));
}

bool TForm1::SwitchesPage(const MSG& message) {
    if (message.message != WM_KEYDOWN || ::GetKeyState(VK_CONTROL) >= 0) return false;
    const bool tab = message.wParam == VK_TAB;
    const bool back = (tab && ::GetKeyState(VK_SHIFT) < 0) || message.wParam == VK_PRIOR;
    if (!tab && message.wParam != VK_NEXT && message.wParam != VK_PRIOR) return false;
    // The tab control with pages to go through: the inner one.
    for (const demo::ControlDescription& control : demo::Controls()) {
        const std::vector<ControlId> pages = demo::PagesOf(control.id);
        if (control.kind != demo::ControlKind::TabControl || pages.size() < 2) continue;
        HWND tabControl = Control(control.id);
        const int count = static_cast<int>(pages.size());
        const int next = (TabCtrl_GetCurSel(tabControl) + (back ? count - 1 : 1)) % count;
        TabCtrl_SetCurSel(tabControl, next);
        ShowSelectedPage(tabControl);
        // The focus goes to the page's first control.
        for (const ControlId child : demo::ChildrenOf(pages[static_cast<std::size_t>(next)])) {
            if (demo::Describe(child).tabStop) {
                ::SetFocus(Control(child));
                break;
            }
        }
        return true;
    }
    return false;
}

void TForm1::ShowSelectedPage(HWND tabControl) {
    const int selected = TabCtrl_GetCurSel(tabControl);
    for (const auto& [id, window] : controls_) {
        if (window != tabControl) continue;
        const std::vector<ControlId> pages = demo::PagesOf(id);
        for (std::size_t page = 0; page < pages.size(); ++page)
            ::ShowWindow(Control(pages[page]), static_cast<int>(page) == selected ? SW_SHOW : SW_HIDE);
        return;
    }
}

// The white panel's labels and group box are drawn on white.
HBRUSH TForm1::BackgroundFor(HWND control, HDC dc) {
    HWND whitePanel = Control(ControlId::Panel1);
    if (::GetParent(control) != whitePanel) return nullptr;
    ::SetBkColor(dc, RGB(255, 255, 255));
    return static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH));
}

LRESULT CALLBACK TForm1::ContainerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        ::SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    const auto* control =
        reinterpret_cast<const demo::ControlDescription*>(::GetWindowLongPtrW(window, GWLP_USERDATA));
    switch (message) {
        // What the controls inside tell their parent goes on to the window.
        case WM_COMMAND:
        case WM_NOTIFY:
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLOREDIT:
            return ::SendMessageW(::GetAncestor(window, GA_ROOT), message, wParam, lParam);
        case WM_ERASEBKGND: {
            RECT area;
            ::GetClientRect(window, &area);
            const bool white = control != nullptr && control->kind == demo::ControlKind::SunkenWhitePanel;
            ::FillRect(reinterpret_cast<HDC>(wParam), &area,
                       white ? static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH))
                             : ::GetSysColorBrush(COLOR_BTNFACE));
            return 1;
        }
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = ::BeginPaint(window, &paint);
            if (control != nullptr && control->kind != demo::ControlKind::TabPage) {
                RECT area;
                ::GetClientRect(window, &area);
                const bool sunken = control->kind == demo::ControlKind::SunkenWhitePanel;
                ::DrawEdge(dc, &area, sunken ? BDR_SUNKENOUTER : BDR_RAISEDINNER, BF_RECT);
            }
            ::EndPaint(window, &paint);
            return 0;
        }
        default:
            return ::DefWindowProcW(window, message, wParam, lParam);
    }
}
