// The demo window's Qt face: the window of form_description.h drawn with Qt
// widgets, each event handed to the handlers of form_handlers.h, and every
// message box shown through a MessageDisplay.
#pragma once

#include <QWidget>
#include <cstdint>
#include <map>

#include "form_handlers.h"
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

class TForm1 : public QWidget, public demo::FormFace {
  public:
    // Every outcome, the library's own messages included, goes to display.
    explicit TForm1(demo::MessageDisplay& display, QWidget* parent = nullptr);

    // The push button of a control of the description.
    QPushButton* Button(demo::ControlId id) const;

    // Reports a record writer's result for the button that called it.
    void Trata_FCI_Int(QAbstractButton* sender, std::int32_t result);

    // Right-hand panel.
    QFrame* Panel3 = nullptr;
    QFrame* Panel1 = nullptr;
    QLabel* Label1 = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    QLabel* Label5 = nullptr;

    // Directory fields, exit buttons and the inner tabs.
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
    QTabWidget* PageControl2 = nullptr;
    QWidget* TabSheet11 = nullptr;

    QMenu* PopupMenu1 = nullptr;
    QAction* Sequencia0000000504500460046509901 = nullptr;
    QFileDialog* OpenDialog1 = nullptr;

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

  protected:
    void showEvent(QShowEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

  private:
    // Unit1_controls.cpp: creates the controls from the description.
    void CreateControls();
    void SetUpFrame();
    QWidget* CreateControl(const demo::ControlDescription& control, QWidget* parent);
    void NameTheControls();
    void CreatePopupMenu();
    void PressFocusedButtonOnEnter();
    void SetTabOrder();
    QLineEdit* Field(demo::ControlId field) const;

    demo::MessageDisplay& display_;
    std::map<demo::ControlId, QWidget*> widgets_;
    demo::FormHandlers handlers_;
    demo::LibraryMessageRoute libraryRoute_;
};
