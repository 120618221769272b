// demo: one window that calls every export of the Corvella library.
#include <QApplication>

#include "Unit1.h"
#include "message_display.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    demo::ModalMessageDisplay display;
    TForm1 Form1(display);
    display.SetParent(&Form1);
    Form1.show();
    return QApplication::exec();
}
