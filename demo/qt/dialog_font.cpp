#include "dialog_font.h"

#include <QStringList>

namespace demo {

QFont DialogFont() {
    QFont font;
    // "MS Sans Serif" is a bitmap face without an 11-pixel size on most
    // systems; Windows itself puts Microsoft Sans Serif or Tahoma in its
    // place. Elsewhere an Arial-metric face is the closest common one.
    font.setFamilies({QStringLiteral("Microsoft Sans Serif"), QStringLiteral("Tahoma"),
                      QStringLiteral("Liberation Sans"), QStringLiteral("Arial")});
    font.setStyleHint(QFont::SansSerif);
    // 8 pt on the 96-dpi screens the dialog was drawn for is 11 pixels; a
    // pixel size keeps the fixed layout independent of the screen's dpi.
    font.setPixelSize(11);
    return font;
}

}  // namespace demo
