// The demo window's Win32 face: the window of form_description.h drawn with
// the plain Win32 API and the common controls, each event handed to the
// handlers of form_handlers.h, every message shown with MessageBoxW.
#pragma once

#include <windows.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "form_handlers.h"
#include "library_messages.h"

class TForm1 final : public demo::FormFace {
  public:
    explicit TForm1(HINSTANCE instance);
    ~TForm1() override;
    TForm1(const TForm1&) = delete;
    TForm1& operator=(const TForm1&) = delete;

    // Creates the window and its controls; false when Windows refuses one
    // of them.
    bool Create();
    void Show();
    HWND Handle() const { return window_; }
    // Ctrl+Tab, Ctrl+Shift+Tab, Ctrl+PageDown and Ctrl+PageUp go to the
    // next or previous inner page, as in Windows' tabbed dialogs (Tab
    // passes through a tab control into its page); true when message was
    // such a key and was handled.
    bool SwitchesPage(const MSG& message);

    // demo::FormFace
    void ShowPlainMessage(const std::string& text) override;
    void ShowCaptionedBox(const std::string& caption, const std::string& text, demo::BoxIcon icon) override;
    std::string FieldText(demo::ControlId field) const override;
    void SetFieldText(demo::ControlId field, const std::string& text) override;
    std::string FieldAsPath(demo::ControlId field) const override;
    std::string ProgramPath() const override;
    std::optional<std::string> ChooseFile(const std::string& initialFolder) override;
    void Click(demo::ControlId button) override;
    void Close() override;

  private:
    static LRESULT CALLBACK FormProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK ContainerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

    // Unit1_controls.cpp: the controls from the description.
    bool RegisterClasses();
    void CreateFonts();
    bool CreateControls();
    HWND CreateControl(const demo::ControlDescription& control);
    HWND CreateTabPage(const demo::ControlDescription& control, HWND tabControl);
    void AddToolTip(HWND control, std::string_view text);
    void CreatePopupMenu();
    HFONT NewFont(int pixels, int weight, bool underline) const;
    HFONT FontFor(demo::TextStyle style) const;
    HFONT FittedFont(const demo::ControlDescription& control);

    void OnCommand(WORD id, WORD code, HWND control);
    void OnContextMenu(LPARAM lParam);
    void ShowSelectedPage(HWND tabControl);
    HBRUSH BackgroundFor(HWND control, HDC dc);
    HWND Control(demo::ControlId id) const { return controls_.at(id); }

    HINSTANCE instance_;
    std::wstring formClass_;
    HWND window_ = nullptr;
    HWND toolTip_ = nullptr;
    HMENU popup_ = nullptr;
    HWND lastFocus_ = nullptr;
    HFONT plainFont_ = nullptr;
    HFONT boldFont_ = nullptr;
    HFONT underlinedFont_ = nullptr;
    HFONT largeFont_ = nullptr;
    std::vector<HFONT> fittedFonts_;
    std::wstring face_;
    std::vector<HICON> icons_;
    std::vector<HBITMAP> glyphs_;
    std::map<demo::ControlId, HWND> controls_;
    demo::FormHandlers handlers_;
    std::unique_ptr<demo::LibraryMessageRoute> libraryRoute_;
};
