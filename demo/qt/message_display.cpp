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

// The widest Qt lets a message box grow (QMessageBox sizes itself so): the
// whole screen up to 1024 pixels, on wider screens 480 pixels less, at most
// 1000. A box that would need more is cut to this width, and whatever does
// not fit is cut off at its right edge.
int BoxWidthLimit(const QWidget* near) {
    const int screen = AvailableScreenWidth(near);
    return screen <= 1024 ? screen : std::min(screen - 480, 1000);
}

}  // namespace

std::unique_ptr<QMessageBox> NewMessageBox(const QString& caption, const QString& text, BoxIcon icon,
                                           QWidget* parent) {
    auto box = std::make_unique<QMessageBox>(ToQtIcon(icon), caption, text, QMessageBox::Ok, parent);
    // Plain text: a path or a library message must never be read as markup.
    box->setTextFormat(Qt::PlainText);
    // At least as wide as the caption in its title bar: a spacer across the
    // box's grid, which the box's own sizing respects.
    if (auto* grid = qobject_cast<QGridLayout*>(box->layout())) {
        const int captionWidth =
            QFontMetrics(QGuiApplication::font()).horizontalAdvance(caption) + kTitleBarExtra;
        grid->addItem(new QSpacerItem(captionWidth, 0, QSizePolicy::Minimum, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
    }
    // Qt wraps a line longer than half the screen, and a path at a slash: a
    // text whose lines fit in the widest box Qt allows (beside the icon and
    // the margins) keeps them whole, the label made wide enough for the
    // longest (with a little room for the layout's rounding). Wider ones are
    // left to Qt's wrapping, which keeps them inside the box.
    if (auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
        const QFontMetrics metrics(label->font());
        int widest = 0;
        for (const QString& line : text.split(QLatin1Char('\n')))
            widest = std::max(widest, metrics.horizontalAdvance(line));
        label->setMinimumWidth(widest + 2 * metrics.averageCharWidth());
        box->layout()->activate();
        if (box->layout()->minimumSize().width() > BoxWidthLimit(parent)) label->setMinimumWidth(0);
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
