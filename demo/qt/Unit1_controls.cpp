// The Qt widgets of the demo window, made from its description. The window
// has a fixed size, so the controls sit at fixed positions, as on the
// original dialog.
#include <QAction>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QFont>
#include <QFontMetrics>
#include <QFrame>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QShortcutEvent>
#include <QStyle>
#include <QTabWidget>
#include <algorithm>

#include "Unit1.h"
#include "dialog_font.h"

namespace {

using demo::ControlDescription;
using demo::ControlId;
using demo::ControlKind;
using demo::TextStyle;

QString Text(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

QRect Place(const demo::Rect& place) { return QRect(place.left, place.top, place.width, place.height); }

// Both exit buttons carry the accelerator Alt+R. Qt treats a mnemonic that
// two buttons share as ambiguous and only moves the focus; here the key
// closes the window, as either button would.
class ExitButton : public QPushButton {
  public:
    using QPushButton::QPushButton;

  protected:
    bool event(QEvent* event) override {
        if (event->type() == QEvent::Shortcut && static_cast<QShortcutEvent*>(event)->isAmbiguous()) {
            click();
            return true;
        }
        return QPushButton::event(event);
    }
};

// The widest of label's lines fits in width: its font is made a pixel
// smaller at a time (down to 8 pixels) until it does.
void FitLinesToWidth(QLabel* label, int width) {
    label->setWordWrap(false);
    const QStringList lines = label->text().split(QStringLiteral("\r\n"));
    QFont font = label->font();
    const auto widest = [&lines](const QFont& candidate) {
        const QFontMetrics metrics(candidate);
        int most = 0;
        for (const QString& line : lines) most = std::max(most, metrics.horizontalAdvance(line));
        return most;
    };
    while (widest(font) > width && font.pixelSize() > 8) font.setPixelSize(font.pixelSize() - 1);
    label->setFont(font);
}

void ApplyStyle(QWidget* widget, TextStyle style) {
    QFont font = widget->font();
    font.setBold(style == TextStyle::Bold || style == TextStyle::Large);
    font.setUnderline(style == TextStyle::Underlined);
    if (style == TextStyle::Large) font.setPixelSize(demo::Window().largeFontPixels);
    widget->setFont(font);
}

QFrame* NewPanel(QWidget* parent, const ControlDescription& control) {
    auto* panel = new QFrame(parent);
    const bool white = control.kind == ControlKind::SunkenWhitePanel;
    panel->setFrameStyle(QFrame::Panel | (white ? QFrame::Sunken : QFrame::Raised));
    if (white) {
        QPalette palette = panel->palette();
        palette.setColor(QPalette::Window, Qt::white);
        panel->setPalette(palette);
        panel->setAutoFillBackground(true);
    }
    return panel;
}

QLabel* NewLabel(QWidget* parent, const ControlDescription& control) {
    auto* label = new QLabel(Text(control.text), parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Labels are as large as their text; the version label keeps to the right
// edge of its place; a label of several lines keeps them whole, its font
// made smaller where a substitute font makes one wider than its place.
void PlaceLabel(QLabel* label, const ControlDescription& control) {
    const demo::Rect& place = control.place;
    const bool severalLines = control.text.find("\r\n") != std::string_view::npos;
    if (severalLines) FitLinesToWidth(label, place.width);
    label->adjustSize();
    const int left =
        control.style == TextStyle::Large ? place.left + place.width - label->width() : place.left;
    label->move(left, place.top);
    if (severalLines) label->setGeometry(left, place.top, place.width, label->sizeHint().height());
}

// A glyph button has no caption: its tooltip and accessible name say
// what it does, for the mouse and for screen readers.
QPushButton* NewBrowseButton(QWidget* parent, const ControlDescription& control) {
    auto* button = new QPushButton(parent);
    button->setIcon(button->style()->standardIcon(QStyle::SP_DirOpenIcon));
    button->setAccessibleName(Text(control.text));
    return button;
}

QPushButton* NewButton(QWidget* parent, const ControlDescription& control) {
    // The exit buttons share their accelerator.
    if (control.text.find('&') != std::string_view::npos) return new ExitButton(Text(control.text), parent);
    return new QPushButton(Text(control.text), parent);
}

}  // namespace

void TForm1::CreateControls() {
    SetUpFrame();
    for (const ControlDescription& control : demo::Controls()) {
        QWidget* parent = control.parent == ControlId::Form1 ? this : widgets_.at(control.parent);
        widgets_[control.id] = CreateControl(control, parent);
    }
    NameTheControls();
    CreatePopupMenu();
    SetTabOrder();
    PressFocusedButtonOnEnter();
    OpenDialog1 = new QFileDialog(this);
    OpenDialog1->setObjectName(QStringLiteral("OpenDialog1"));
}

QWidget* TForm1::CreateControl(const ControlDescription& control, QWidget* parent) {
    QWidget* widget = nullptr;
    switch (control.kind) {
        case ControlKind::RaisedPanel:
        case ControlKind::SunkenWhitePanel:
            widget = NewPanel(parent, control);
            break;
        case ControlKind::Label:
            widget = NewLabel(parent, control);
            break;
        case ControlKind::GroupBox:
            widget = new QGroupBox(Text(control.text), parent);
            break;
        case ControlKind::Edit:
            widget = new QLineEdit(parent);
            break;
        case ControlKind::BrowseButton:
            widget = NewBrowseButton(parent, control);
            break;
        case ControlKind::Button:
            widget = NewButton(parent, control);
            break;
        case ControlKind::TabControl:
            widget = new QTabWidget(parent);
            break;
        case ControlKind::TabPage:
            // A page is added to its tab control, which places it.
            widget = new QWidget;
            static_cast<QTabWidget*>(parent)->addTab(widget, Text(control.text));
            break;
    }
    widget->setObjectName(Text(control.name));
    ApplyStyle(widget, control.style);
    if (!control.toolTip.empty()) widget->setToolTip(Text(control.toolTip));
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        PlaceLabel(label, control);
    } else if (control.kind != ControlKind::TabPage) {
        widget->setGeometry(Place(control.place));
    }
    if (auto* button = qobject_cast<QPushButton*>(widget)) {
        const ControlId id = control.id;
        connect(button, &QPushButton::clicked, this, [this, id] { handlers_.Clicked(id); });
    }
    return widget;
}

// The controls the Qt face reaches by name, typed.
void TForm1::NameTheControls() {
    const auto get = [this]<typename W>(W*& member, ControlId id) {
        member = static_cast<W*>(widgets_.at(id));
    };
    get(Panel3, ControlId::Panel3);
    get(Panel1, ControlId::Panel1);
    get(Label1, ControlId::Label1);
    get(GroupBox1, ControlId::GroupBox1);
    get(Label5, ControlId::Label5);
    get(PageControl1, ControlId::PageControl1);
    get(TabSheet1, ControlId::TabSheet1);
    get(Panel2, ControlId::Panel2);
    get(Label2, ControlId::Label2);
    get(Edit1, ControlId::Edit1);
    get(BitBtn1, ControlId::BitBtn1);
    get(Label3, ControlId::Label3);
    get(Edit2, ControlId::Edit2);
    get(BitBtn2, ControlId::BitBtn2);
    get(Label4, ControlId::Label4);
    get(Button7, ControlId::Button7);
    get(Button95, ControlId::Button95);
    get(PageControl2, ControlId::PageControl2);
    get(TabSheet11, ControlId::TabSheet11);
    PageControl2->setCurrentWidget(widgets_.at(demo::Window().firstPage));
}

QPushButton* TForm1::Button(ControlId id) const { return qobject_cast<QPushButton*>(widgets_.at(id)); }

void TForm1::PressFocusedButtonOnEnter() {
    // As in any Windows program, Enter presses the button that has the
    // focus (and Space still does). Qt does this for the buttons of a dialog
    // only; the window is a plain widget.
    for (QPushButton* button : findChildren<QPushButton*>()) button->setAutoDefault(true);
}

void TForm1::SetTabOrder() {
    std::vector<QWidget*> order;
    for (const ControlDescription& control : demo::Controls()) {
        if (control.tabStop) order.push_back(widgets_.at(control.id));
    }
    for (std::size_t i = 1; i < order.size(); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
}

void TForm1::SetUpFrame() {
    const demo::WindowDescription& window = demo::Window();
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(Text(window.title));
    // A fixed dialog frame: a title and a close box, nothing to resize,
    // minimise or maximise.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(window.clientWidth, window.clientHeight);
    setFont(demo::DialogFont());
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        move(screen->availableGeometry().center() - rect().center());
    }
}

void TForm1::CreatePopupMenu() {
    const demo::WindowDescription& window = demo::Window();
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Sequencia0000000504500460046509901 = PopupMenu1->addAction(Text(window.popupCommandText));
    Sequencia0000000504500460046509901->setObjectName(QStringLiteral("Sequencia0000000504500460046509901"));
    const ControlId command = window.popupCommand;
    connect(Sequencia0000000504500460046509901, &QAction::triggered, this,
            [this, command] { handlers_.Clicked(command); });
}

void TForm1::contextMenuEvent(QContextMenuEvent* event) {
    // Reached from every child without a context menu of its own (the
    // edit fields keep theirs).
    PopupMenu1->popup(event->globalPos());
    event->accept();
}
