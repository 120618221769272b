// The window needs a QApplication (offscreen without a display) and the
// library's functions, loaded from the build tree as the program loads them
// from its own folder.
#include <gtest/gtest.h>

#include <QApplication>

#include "test_library.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    if (!UseTestLibrary()) return 1;
    return RUN_ALL_TESTS();
}
