// The demo window described once, in terms no window toolkit owns: its
// frame, every control with its text, font style, tooltip and place, the
// tab pages, the legend and the popup menu. The Qt face (Linux) and the
// Win32 face (Windows) both build the window from this description, so the
// two cannot drift apart.
#pragma once

#include <span>
#include <string_view>
#include <vector>

namespace demo {

// Every control of the window. The value is the control's identifier among
// its siblings (a Windows dialog item identifier, which a test program
// finds it by); none is 1 or 2, Windows' IDOK and IDCANCEL.
enum class ControlId : int {
    Form1 = 0,
    // Right-hand panel.
    Panel3 = 100,
    Panel1,
    Label1,
    GroupBox1,
    Label5,
    // The page control with the folders and the inner tabs.
    PageControl1,
    TabSheet1,
    Panel2,
    Label2,
    Edit1,
    BitBtn1,
    Button95,
    Label3,
    Edit2,
    BitBtn2,
    Label4,
    PageControl2,
    TabSheet4,
    TabSheet9,
    TabSheet11,
    TabSheet12,
    Button7,
    // Record buttons.
    Button21 = 200,
    Button1,
    Button15,
    Button23,
    Button59,
    Button185,
    Button65,
    Button179,
    Button180,
    Button181,
    Button182,
    // Validator buttons, and the version.
    Button44,
    Button37,
    Button39,
    Button38,
    Button36,
    Button51,
    Button86,
    Button53,
    Button89,
    Button102,
    Button54,
    Button29,
    Button43,
    Button45,
    Button207,
    Button208,
    // The popup menu's command.
    Sequencia0000000504500460046509901 = 300,
};

enum class ControlKind {
    RaisedPanel,       // a frame standing out of the window
    SunkenWhitePanel,  // a white frame set into it
    Label,             // plain text, its lines as written ("\r\n" breaks)
    GroupBox,          // a titled frame around other controls
    Edit,              // a one-line text field
    BrowseButton,      // a glyph button; its text says what it does
    Button,            // a push button; "&" marks its accelerator
    TabControl,        // tabs over a page area
    TabPage,           // a page of the tab control that is its parent
};

// Bold buttons open or close the file, underlined ones a block (the
// legend says so); Large is the version label.
enum class TextStyle { Plain, Bold, Underlined, Large };

struct Rect {
    int left;
    int top;
    int width;
    int height;
};

struct ControlDescription {
    ControlId id;
    std::string_view name;  // the control's name, as the handlers know it
    ControlKind kind;
    ControlId parent;
    std::string_view text;  // UTF-8: caption, tab title, or a glyph button's purpose
    Rect place;             // within the parent; a tab page fills its tab control's page area
    TextStyle style;
    std::string_view toolTip;  // empty: none
    bool tabStop;              // reached with Tab, in the order of Controls()
};

struct WindowDescription {
    std::string_view formClass;     // the class of the form, Form1
    std::string_view title;         // the window's caption, naming the library
    std::string_view programTitle;  // the caption of the plain messages
    int clientWidth;
    int clientHeight;
    // "MS Sans Serif" 8 pt, drawn 11 pixels high on the 96-dpi screens it
    // was made for; Large text is 24 pixels bold. That face is a bitmap
    // font without an 11-pixel size (nor a bold one) on most systems:
    // fontFaces are drawn in instead, the first one installed.
    std::string_view fontFamily;
    std::span<const std::string_view> fontFaces;
    int fontPixels;
    int largeFontPixels;
    ControlId firstPage;  // the inner page showing when the window opens
    // The popup menu: one command, which clicks SequenceButtons() in order.
    ControlId popupCommand;
    std::string_view popupCommandText;
};

const WindowDescription& Window();

// Every control, each after its parent and its earlier siblings, in the
// order they are created; the controls with tabStop set are reached with
// Tab in this order.
std::span<const ControlDescription> Controls();

// The description of one control (the window has each exactly once).
const ControlDescription& Describe(ControlId id);

// Where a control stands where windows hold windows (Win32): a group box
// is a frame drawn among its parent's controls, not a window holding them,
// so a control inside one stands in the box's parent, moved by the box's
// place. Every other control stands in its parent, at its place.
struct WindowPlace {
    ControlId holder;
    Rect place;
};
WindowPlace WindowPlaceOf(ControlId id);

// The tab pages of a tab control, in tab order.
std::vector<ControlId> PagesOf(ControlId tabControl);

// The controls whose parent is the given one, in creation order.
std::vector<ControlId> ChildrenOf(ControlId parent);

// The record buttons of a whole FCI file, in the layout's order: what the
// popup command clicks.
std::span<const ControlId> SequenceButtons();

}  // namespace demo
