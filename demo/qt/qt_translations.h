// Qt's own texts (the file dialog's "Open" and "Cancel", the edit fields'
// menu) in the user's language, so that they match the window's Portuguese
// captions.
#pragma once

#include <QLocale>

class QCoreApplication;

namespace demo {

// For a Portuguese locale, loads Qt's translations for it (pt_BR for
// Brazil and the other countries without one of their own) from Qt's
// translations folder and installs them on application. False when the
// locale is not Portuguese or no translation file was found.
bool InstallQtTranslations(QCoreApplication& application, const QLocale& locale);

}  // namespace demo
