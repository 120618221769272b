// demo: one window that calls every export of the Corvella library.
#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <cstdio>
#include <variant>

#include "Unit1.h"
#include "library_functions.h"
#include "message_display.h"
#include "qt_translations.h"

// Loads the library before building the window, because TForm1's constructor already reads the
// function table through Library(). If loading fails, the message goes to stderr and to a box
// without a parent, and the program returns 1.
int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    demo::InstallQtTranslations(application, QLocale::system());

    // Every library function the window calls, before the window opens.
    const QString programFolder = QDir::toNativeSeparators(QCoreApplication::applicationDirPath());
    auto loaded = demo::LoadLibraryFunctions(demo::LibraryCandidates(programFolder.toStdString()));
    if (const auto* problem = std::get_if<std::string>(&loaded)) {
        std::fprintf(stderr, "demo: %s\n", problem->c_str());
        demo::NewMessageBox(demo::kProgramTitle, QString::fromStdString(*problem), demo::BoxIcon::Error,
                            nullptr)
            ->exec();
        return 1;
    }
    demo::UseLibrary(std::get<demo::LibraryFunctions>(loaded));

    // Declared before Form1, so it is destroyed after the window that holds a reference to it; its
    // parent can only be set once Form1 exists.
    demo::ModalMessageDisplay display;
    TForm1 Form1(display);
    display.SetParent(&Form1);
    Form1.show();
    return QApplication::exec();
}
