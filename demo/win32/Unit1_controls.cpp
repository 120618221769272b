// The Win32 controls of the demo window, made from its description. The
// window has a fixed size, so the controls sit at fixed positions, as on the
// original dialog.
#include <windows.h>
// commctrl.h and shellapi.h build on windows.h.
#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>

#include "Unit1.h"
#include "utf16.h"

namespace {

using demo::ControlDescription;
using demo::ControlId;
using demo::ControlKind;
using demo::TextStyle;

// Panels and tab pages: frames that hold controls and pass on what those
// tell them.
constexpr wchar_t kContainerClass[] = L"TCorvellaPanel";

constexpr DWORD kFormStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kFormExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;

std::wstring Wide(std::string_view utf8) { return demo::Utf8ToUtf16(utf8); }

HMENU IdOf(ControlId id) { return reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)); }

// A folder glyph for the browse buttons: the shell's stock icon, or the
// open folder among shell32's own icons (its fifth).
HICON FolderIcon() {
    SHSTOCKICONINFO info{};
    info.cbSize = sizeof info;
    if (SUCCEEDED(::SHGetStockIconInfo(SIID_FOLDEROPEN, SHGSI_ICON | SHGSI_SMALLICON, &info)))
        return info.hIcon;
    HICON icon = nullptr;
    if (::ExtractIconExW(L"shell32.dll", 4, nullptr, &icon, 1) == 1) return icon;
    return nullptr;
}

// Where the system has no folder icon (wine): a folder drawn in 16 by 16
// pixels on the button's colour.
HBITMAP DrawnFolder() {
    constexpr int kSize = 16;
    HDC screen = ::GetDC(nullptr);
    HDC memory = ::CreateCompatibleDC(screen);
    HBITMAP bitmap = ::CreateCompatibleBitmap(screen, kSize, kSize);
    ::ReleaseDC(nullptr, screen);
    if (bitmap == nullptr) {
        ::DeleteDC(memory);
        return nullptr;
    }
    HGDIOBJ previousBitmap = ::SelectObject(memory, bitmap);
    const RECT all{0, 0, kSize, kSize};
    ::FillRect(memory, &all, ::GetSysColorBrush(COLOR_BTNFACE));
    HBRUSH yellow = ::CreateSolidBrush(RGB(240, 200, 80));
    HPEN outline = ::CreatePen(PS_SOLID, 1, RGB(128, 96, 0));
    HGDIOBJ previousBrush = ::SelectObject(memory, yellow);
    HGDIOBJ previousPen = ::SelectObject(memory, outline);
    const POINT folder[] = {{1, 3}, {6, 3}, {8, 5}, {14, 5}, {14, 13}, {1, 13}};
    ::Polygon(memory, folder, static_cast<int>(std::size(folder)));
    ::SelectObject(memory, previousPen);
    ::SelectObject(memory, previousBrush);
    ::SelectObject(memory, previousBitmap);
    ::DeleteObject(outline);
    ::DeleteObject(yellow);
    ::DeleteDC(memory);
    return bitmap;
}

int CALLBACK NoteFaceFound(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}

bool IsInstalled(const std::wstring& face) {
    LOGFONTW wanted{};
    wanted.lfCharSet = DEFAULT_CHARSET;
    face.copy(wanted.lfFaceName, LF_FACESIZE - 1);
    bool found = false;
    HDC screen = ::GetDC(nullptr);
    ::EnumFontFamiliesExW(screen, &wanted, &NoteFaceFound, reinterpret_cast<LPARAM>(&found), 0);
    ::ReleaseDC(nullptr, screen);
    return found;
}

// The first of the faces drawn in place of the window's that is installed;
// the window's own where none is (the system then maps it).
std::wstring InstalledFace(const demo::WindowDescription& description) {
    for (const std::string_view face : description.fontFaces) {
        if (IsInstalled(Wide(face))) return Wide(face);
    }
    return Wide(description.fontFamily);
}

// The width of the widest line of a text in a font.
int WidestLine(std::string_view text, HFONT font) {
    HDC screen = ::GetDC(nullptr);
    HGDIOBJ previous = ::SelectObject(screen, font);
    int widest = 0;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find("\r\n", start);
        const std::wstring line = Wide(text.substr(start, end == std::string_view::npos ? end : end - start));
        SIZE size{};
        ::GetTextExtentPoint32W(screen, line.c_str(), static_cast<int>(line.size()), &size);
        widest = std::max(widest, static_cast<int>(size.cx));
        if (end == std::string_view::npos) break;
        start = end + 2;
    }
    ::SelectObject(screen, previous);
    ::ReleaseDC(nullptr, screen);
    return widest;
}

}  // namespace

bool TForm1::Create() {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_TAB_CLASSES | ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
    ::InitCommonControlsEx(&controls);
    if (!RegisterClasses()) return false;
    CreateFonts();

    const demo::WindowDescription& description = demo::Window();
    // A dialog frame around the described client area, centred on the
    // desktop.
    RECT frame{0, 0, description.clientWidth, description.clientHeight};
    ::AdjustWindowRectEx(&frame, kFormStyle, FALSE, kFormExStyle);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    RECT desktop{};
    ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &desktop, 0);
    const int left = desktop.left + (desktop.right - desktop.left - width) / 2;
    const int top = desktop.top + (desktop.bottom - desktop.top - height) / 2;
    ::CreateWindowExW(kFormExStyle, formClass_.c_str(), Wide(description.title).c_str(), kFormStyle, left,
                      top, width, height, nullptr, nullptr, instance_, this);
    if (window_ == nullptr) return false;

    toolTip_ =
        ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                          CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, window_, nullptr, instance_, nullptr);
    if (!CreateControls()) return false;
    CreatePopupMenu();
    // The library's own messages are shown as the window's, over it.
    libraryRoute_ = std::make_unique<demo::LibraryMessageRoute>(demo::Library(), *this);
    return true;
}

bool TForm1::RegisterClasses() {
    WNDCLASSEXW form{};
    form.cbSize = sizeof form;
    form.lpfnWndProc = &TForm1::FormProc;
    form.hInstance = instance_;
    form.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    form.hIcon = ::LoadIconW(nullptr, IDI_APPLICATION);
    form.hbrBackground = ::GetSysColorBrush(COLOR_BTNFACE);
    form.lpszClassName = formClass_.c_str();
    WNDCLASSEXW container = form;
    container.lpfnWndProc = &TForm1::ContainerProc;
    container.hIcon = nullptr;
    container.hbrBackground = nullptr;
    container.lpszClassName = kContainerClass;
    return ::RegisterClassExW(&form) != 0 && ::RegisterClassExW(&container) != 0;
}

void TForm1::CreateFonts() {
    const demo::WindowDescription& description = demo::Window();
    face_ = InstalledFace(description);
    plainFont_ = NewFont(description.fontPixels, FW_NORMAL, false);
    boldFont_ = NewFont(description.fontPixels, FW_BOLD, false);
    underlinedFont_ = NewFont(description.fontPixels, FW_NORMAL, true);
    largeFont_ = NewFont(description.largeFontPixels, FW_BOLD, false);
}

HFONT TForm1::NewFont(int pixels, int weight, bool underline) const {
    return ::CreateFontW(-pixels, 0, 0, 0, weight, FALSE, underline ? TRUE : FALSE, FALSE, DEFAULT_CHARSET,
                         OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS,
                         face_.c_str());
}

// A label of several lines keeps them whole, as written: where a
// substitute face makes one wider than its place, its font is made a pixel
// smaller at a time (down to 8 pixels) rather than a line wrapped.
HFONT TForm1::FittedFont(const ControlDescription& control) {
    HFONT font = FontFor(control.style);
    if (control.kind != ControlKind::Label || control.text.find("\r\n") == std::string_view::npos)
        return font;
    for (int pixels = demo::Window().fontPixels;
         WidestLine(control.text, font) > control.place.width && pixels > 8;) {
        if (font != FontFor(control.style)) ::DeleteObject(font);
        font = NewFont(--pixels, FW_NORMAL, false);
    }
    if (font != FontFor(control.style)) fittedFonts_.push_back(font);
    return font;
}

HFONT TForm1::FontFor(TextStyle style) const {
    switch (style) {
        case TextStyle::Bold:
            return boldFont_;
        case TextStyle::Underlined:
            return underlinedFont_;
        case TextStyle::Large:
            return largeFont_;
        case TextStyle::Plain:
            break;
    }
    return plainFont_;
}

bool TForm1::CreateControls() {
    for (const ControlDescription& control : demo::Controls()) {
        HWND window = CreateControl(control);
        if (window == nullptr) return false;
        controls_[control.id] = window;
    }
    // Each tab control shows the page the window opens with, or its first.
    for (const ControlDescription& control : demo::Controls()) {
        if (control.kind != ControlKind::TabControl) continue;
        const std::vector<ControlId> pages = demo::PagesOf(control.id);
        int selected = 0;
        for (std::size_t page = 0; page < pages.size(); ++page) {
            if (pages[page] == demo::Window().firstPage) selected = static_cast<int>(page);
        }
        TabCtrl_SetCurSel(Control(control.id), selected);
        ShowSelectedPage(Control(control.id));
    }
    return true;
}

HWND TForm1::CreateControl(const ControlDescription& control) {
    const demo::WindowPlace where = demo::WindowPlaceOf(control.id);
    HWND parent = where.holder == ControlId::Form1 ? window_ : Control(where.holder);
    if (control.kind == ControlKind::TabPage) return CreateTabPage(control, parent);

    const wchar_t* windowClass = WC_BUTTONW;
    DWORD style = WS_CHILD | WS_VISIBLE | (control.tabStop ? WS_TABSTOP : 0);
    DWORD exStyle = 0;
    const void* createParameter = nullptr;
    switch (control.kind) {
        case ControlKind::RaisedPanel:
        case ControlKind::SunkenWhitePanel:
            // Not clipping its children: a group box leaves its inside to
            // the panel under it to paint.
            windowClass = kContainerClass;
            exStyle = WS_EX_CONTROLPARENT;
            createParameter = &control;
            break;
        case ControlKind::Label:
            // Lines break where the text says, nowhere else.
            windowClass = WC_STATICW;
            style |= SS_NOPREFIX | (control.style == TextStyle::Large ? SS_RIGHT : SS_LEFTNOWORDWRAP);
            break;
        case ControlKind::GroupBox:
            style |= BS_GROUPBOX;
            break;
        case ControlKind::Edit:
            windowClass = WC_EDITW;
            style |= ES_AUTOHSCROLL;
            exStyle = WS_EX_CLIENTEDGE;
            break;
        case ControlKind::BrowseButton:
            // The text is not drawn beside the glyph; it names the button
            // for screen readers.
            style |= BS_PUSHBUTTON | BS_ICON;
            break;
        case ControlKind::Button:
            style |= BS_PUSHBUTTON;
            break;
        case ControlKind::TabControl:
            // Its pages are its own children, drawn over it; Tab goes into
            // the page showing.
            windowClass = WC_TABCONTROLW;
            style |= WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
            exStyle = WS_EX_CONTROLPARENT;
            break;
        case ControlKind::TabPage:
            break;
    }
    HWND window = ::CreateWindowExW(exStyle, windowClass, Wide(control.text).c_str(), style, where.place.left,
                                    where.place.top, where.place.width, where.place.height, parent,
                                    IdOf(control.id), instance_, const_cast<void*>(createParameter));
    if (window == nullptr) return nullptr;
    ::SendMessageW(window, WM_SETFONT, reinterpret_cast<WPARAM>(FittedFont(control)), FALSE);
    if (control.kind == ControlKind::BrowseButton) {
        if (HICON icon = FolderIcon()) {
            icons_.push_back(icon);
            ::SendMessageW(window, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon));
        } else if (HBITMAP glyph = DrawnFolder()) {
            glyphs_.push_back(glyph);
            ::SetWindowLongPtrW(window, GWL_STYLE,
                                (::GetWindowLongPtrW(window, GWL_STYLE) & ~BS_ICON) | BS_BITMAP);
            ::SendMessageW(window, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(glyph));
        }
    }
    if (!control.toolTip.empty()) AddToolTip(window, control.toolTip);
    return window;
}

HWND TForm1::CreateTabPage(const ControlDescription& control, HWND tabControl) {
    std::wstring title = Wide(control.text);
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = title.data();
    const int index = TabCtrl_GetItemCount(tabControl);
    TabCtrl_InsertItem(tabControl, index, &item);
    // The page fills the tab control's page area.
    RECT area;
    ::GetClientRect(tabControl, &area);
    TabCtrl_AdjustRect(tabControl, FALSE, &area);
    return ::CreateWindowExW(WS_EX_CONTROLPARENT, kContainerClass, title.c_str(), WS_CHILD, area.left,
                             area.top, area.right - area.left, area.bottom - area.top, tabControl,
                             IdOf(control.id), instance_, const_cast<ControlDescription*>(&control));
}

void TForm1::AddToolTip(HWND control, std::string_view text) {
    if (toolTip_ == nullptr) return;
    std::wstring wide = Wide(text);
    TOOLINFOW tool{};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = window_;
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    tool.lpszText = wide.data();  // copied by the tooltip control
    ::SendMessageW(toolTip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
}

void TForm1::CreatePopupMenu() {
    const demo::WindowDescription& description = demo::Window();
    popup_ = ::CreatePopupMenu();
    ::AppendMenuW(popup_, MF_STRING, static_cast<UINT_PTR>(description.popupCommand),
                  Wide(description.popupCommandText).c_str());
}
