#include "dialog_font.h"

#include <QStringList>

#include "form_description.h"

namespace demo {

QFont DialogFont() {
    QFont font;
    QStringList families;
    for (const std::string_view face : Window().fontFaces)
        families << QString::fromUtf8(face.data(), static_cast<qsizetype>(face.size()));
    font.setFamilies(families);
    font.setStyleHint(QFont::SansSerif);
    // A pixel size keeps the fixed layout independent of the screen's dpi.
    font.setPixelSize(Window().fontPixels);
    return font;
}

}  // namespace demo
