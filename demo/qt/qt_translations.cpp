#include "qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace demo {

bool InstallQtTranslations(QCoreApplication& application, const QLocale& locale) {
    if (locale.language() != QLocale::Portuguese) return false;
    // Portugal's own file where there is one; Brazil's for everyone else.
    const QLocale variant(locale.territory() == QLocale::Portugal ? QStringLiteral("pt_PT")
                                                                  : QStringLiteral("pt_BR"));
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // The translator lives as long as the application, which owns it.
    auto* translator = new QTranslator(&application);
    if (!translator->load(variant, QStringLiteral("qtbase"), QStringLiteral("_"), folder) &&
        !translator->load(variant, QStringLiteral("qt"), QStringLiteral("_"), folder)) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

}  // namespace demo
