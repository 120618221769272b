#include "message_display.h"

#include <QMessageBox>

namespace demo {

namespace {

QMessageBox::Icon ToQtIcon(BoxIcon icon) {
    return icon == BoxIcon::Error ? QMessageBox::Critical : QMessageBox::NoIcon;
}

}  // namespace

void ModalMessageDisplay::ShowPlainMessage(const QString& text) {
    ShowCaptionedBox(kProgramTitle, text, BoxIcon::None);
}

void ModalMessageDisplay::ShowCaptionedBox(const QString& caption, const QString& text, BoxIcon icon) {
    QMessageBox box(ToQtIcon(icon), caption, text, QMessageBox::Ok, parent_);
    // Plain text: a path or a library message must never be read as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

}  // namespace demo
