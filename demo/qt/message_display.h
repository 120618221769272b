// How the window shows its outcomes. The window only ever talks to this
// interface, so the handlers run unchanged whether the boxes are real modal
// dialogs or are recorded by a test.
#pragma once

#include <QString>
#include <memory>

#include "form_description.h"
#include "form_handlers.h"  // BoxIcon

class QMessageBox;
class QWidget;

namespace demo {

class MessageDisplay {
  public:
    virtual ~MessageDisplay() = default;
    // A modal box with the program's title as caption, the text and OK.
    virtual void ShowPlainMessage(const QString& text) = 0;
    // A modal box with its own caption, the text, OK and the given icon.
    virtual void ShowCaptionedBox(const QString& caption, const QString& text, BoxIcon icon) = 0;
};

// The program's title, which the plain messages carry as caption.
inline const QString kProgramTitle =
    QString::fromUtf8(Window().programTitle.data(), static_cast<qsizetype>(Window().programTitle.size()));

// The box the window shows: plain text, OK, the icon; at least as wide as
// its caption, and lines that fit on the screen kept whole (a path is not
// broken at a slash).
std::unique_ptr<QMessageBox> NewMessageBox(const QString& caption, const QString& text, BoxIcon icon,
                                           QWidget* parent);

// Real modal message boxes, centred on the parent window.
class ModalMessageDisplay final : public MessageDisplay {
  public:
    explicit ModalMessageDisplay(QWidget* parent = nullptr) : parent_(parent) {}
    void SetParent(QWidget* parent) { parent_ = parent; }
    void ShowPlainMessage(const QString& text) override;
    void ShowCaptionedBox(const QString& caption, const QString& text, BoxIcon icon) override;

  private:
    QWidget* parent_;
};

}  // namespace demo
