// The demo window: one button per export of the library, each calling it
// with fixed sample values and showing the outcome, and a context-menu
// command that runs the calls of a whole FCI file in order.
#pragma once

#include <QWidget>
#include <cstdint>

#include "library_messages.h"
#include "message_display.h"

class QAbstractButton;
class QContextMenuEvent;
class QFileDialog;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QMenu;
class QAction;
class QPushButton;
class QShowEvent;
class QTabWidget;

class TForm1 : public QWidget {
  public:
    // Every outcome, the library's own messages included, goes to display.
    explicit TForm1(demo::MessageDisplay& display, QWidget* parent = nullptr);

    // Event handlers, named after the control that raises them.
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

    // Validator buttons.
    void Button44Click();
    void Button37Click();
    void Button39Click();
    void Button38Click();
    void Button36Click();
    void Button51Click();
    void Button86Click();
    void Button53Click();
    void Button89Click();
    void Button102Click();
    void Button29Click();
    void Button43Click();
    void Button45Click();
    void Button207Click();
    void Button208Click();

    void Button54Click();
    void Sequencia0000000504500460046509901Click();

    // Reports a record writer's result for the button that called it.
    void Trata_FCI_Int(QAbstractButton* sender, std::int32_t result);

    // Right-hand panel.
    QFrame* Panel3 = nullptr;
    QFrame* Panel1 = nullptr;
    QLabel* Label1 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QLabel* Label5 = nullptr;

    // Directory fields.
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QFrame* Panel2 = nullptr;
    QLabel* Label2 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QLabel* Label4 = nullptr;
    QPushButton* Button7 = nullptr;
    QPushButton* Button95 = nullptr;

    // Inner tabs and their buttons.
    QTabWidget* PageControl2 = nullptr;
    QWidget* TabSheet4 = nullptr;
    QWidget* TabSheet9 = nullptr;
    QWidget* TabSheet11 = nullptr;
    QWidget* TabSheet12 = nullptr;
    QPushButton* Button21 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button15 = nullptr;
    QPushButton* Button23 = nullptr;
    QPushButton* Button59 = nullptr;
    QPushButton* Button185 = nullptr;
    QPushButton* Button65 = nullptr;
    QPushButton* Button179 = nullptr;
    QPushButton* Button180 = nullptr;
    QPushButton* Button181 = nullptr;
    QPushButton* Button182 = nullptr;
    QPushButton* Button44 = nullptr;
    QPushButton* Button37 = nullptr;
    QPushButton* Button39 = nullptr;
    QPushButton* Button38 = nullptr;
    QPushButton* Button36 = nullptr;
    QPushButton* Button51 = nullptr;
    QPushButton* Button86 = nullptr;
    QPushButton* Button53 = nullptr;
    QPushButton* Button89 = nullptr;
    QPushButton* Button102 = nullptr;
    QPushButton* Button54 = nullptr;
    QPushButton* Button29 = nullptr;
    QPushButton* Button43 = nullptr;
    QPushButton* Button45 = nullptr;
    QPushButton* Button207 = nullptr;
    QPushButton* Button208 = nullptr;

    QMenu* PopupMenu1 = nullptr;
    QAction* Sequencia0000000504500460046509901 = nullptr;
    QFileDialog* OpenDialog1 = nullptr;

  protected:
    void showEvent(QShowEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    // Unit1_controls.cpp: creates the controls and wires their handlers.
    void CreateControls();
    void CreateSidePanel();
    void CreateDirectoryPanel();
    void CreateButtonPages();
    void CreateButtons();
    void CreatePopupMenu();
    void PressFocusedButtonOnEnter();
    void SetTabOrder();
    void SetUpFrame();

    void BrowseInto(QLineEdit* target);
    void ShowPlain(const QString& text);

    demo::MessageDisplay& display_;
    demo::LibraryMessageRoute libraryRoute_;
};
