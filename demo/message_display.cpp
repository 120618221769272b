#include "message_display.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QSpacerItem>
#include <algorithm>

namespace demo {

namespace {

QMessageBox::Icon ToQtIcon(BoxIcon icon) {
    return icon == BoxIcon::Error ? QMessageBox::Critical : QMessageBox::NoIcon;
}

// Room the title bar takes beside its caption: the window icon and the
// close box, with their margins.
constexpr int kTitleBarExtra = 120;

int AvailableScreenWidth(const QWidget* near) {
    const QScreen* screen = near != nullptr ? near->screen() : QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry().width() : 1024;
}

}  // namespace

std::unique_ptr<QMessageBox> NewMessageBox(const QString& caption, const QString& text, BoxIcon icon,
                                           QWidget* parent) {
    auto box = std::make_unique<QMessageBox>(ToQtIcon(icon), caption, text, QMessageBox::Ok, parent);
    // Plain text: a path or a library message must never be read as markup.
    box->setTextFormat(Qt::PlainText);
    // A text whose lines fit on the screen keeps them whole: Qt would wrap a
    // long one, and a path at a slash.
    if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
        const QFontMetrics metrics(label->font());
        int widest = 0;
        for (const QString& line : text.split(QLatin1Char('\n')))
            widest = std::max(widest, metrics.horizontalAdvance(line));
        const bool fits = widest < AvailableScreenWidth(parent) * 9 / 10;
        // Qt wraps a line longer than half the screen: the label is made
        // wide enough for the longest (with a little room for the layout's
        // rounding).
        if (fits) label->setMinimumWidth(widest + 2 * metrics.averageCharWidth());
    }
    // At least as wide as the caption in its title bar: a spacer across the
    // box's grid, which the box's own sizing respects.
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout())) {
        const int captionWidth =
            QFontMetrics(QGuiApplication::font()).horizontalAdvance(caption) + kTitleBarExtra;
        grid->addItem(new QSpacerItem(captionWidth, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    return box;
}

void ModalMessageDisplay::ShowPlainMessage(const QString& text) {
    ShowCaptionedBox(kProgramTitle, text, BoxIcon::None);
}

void ModalMessageDisplay::ShowCaptionedBox(const QString& caption, const QString& text, BoxIcon icon) {
    NewMessageBox(caption, text, icon, parent_)->exec();
}

}  // namespace demo
