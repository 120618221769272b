// What the demo window does, without a window toolkit: each event handler
// of the form, the library call it makes with its sample values, and the
// messages it shows. A face (Qt, Win32) draws the window from
// form_description.h and hands every event to these handlers; the handlers
// reach the window only through FormFace.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "form_description.h"
#include "library_functions.h"

namespace demo {

enum class BoxIcon { None, Error };

// Where the library's messages, and the window's, are shown. All texts are
// UTF-8.
class MessageSink {
  public:
    virtual ~MessageSink() = default;
    // A modal box with the program's title as caption, the text and OK.
    virtual void ShowPlainMessage(const std::string& text) = 0;
    // A modal box with its own caption, the text, OK and the given icon.
    virtual void ShowCaptionedBox(const std::string& caption, const std::string& text, BoxIcon icon) = 0;
};

// The window as the handlers see it.
class FormFace : public MessageSink {
  public:
    // The text of an edit field, UTF-8.
    virtual std::string FieldText(ControlId field) const = 0;
    virtual void SetFieldText(ControlId field, const std::string& text) = 0;
    // The text of an edit field as the bytes the library's file calls take
    // for a path: UTF-8 on Linux, the ANSI code page on Windows.
    virtual std::string FieldAsPath(ControlId field) const = 0;
    // The program's own file path, with the system's separators, UTF-8.
    virtual std::string ProgramPath() const = 0;
    // Runs the file-open dialog in the folder; the chosen file, or nothing
    // when the user cancels.
    virtual std::optional<std::string> ChooseFile(const std::string& initialFolder) = 0;
    // Clicks a button as the user would: its click handler runs, with the
    // button as sender.
    virtual void Click(ControlId button) = 0;
    virtual void Close() = 0;
};

class FormHandlers {
  public:
    FormHandlers(FormFace& face, const LibraryFunctions& library) : face_(face), library_(library) {}

    // The handler of a control's click; false when the control has none.
    bool Clicked(ControlId control);

    void FormShow();
    void BitBtn1Click();
    void BitBtn2Click();
    void Button7Click();

    // Record buttons.
    void Button21Click();
    void Button1Click();
    void Button15Click();
    void Button23Click();
    void Button59Click();
    void Button185Click();
    void Button65Click();
    void Button179Click();
    void Button180Click();
    void Button181Click();
    void Button182Click();

    // Validator buttons, each a row of a table in form_handlers.cpp.
    void ValidatorClick(ControlId button);

    void Button54Click();
    void Sequencia0000000504500460046509901Click();

    // Reports a record writer's result for the button that called it.
    void Trata_FCI_Int(ControlId sender, std::int32_t result);

  private:
    void BrowseInto(ControlId field);

    FormFace& face_;
    const LibraryFunctions& library_;
};

}  // namespace demo
