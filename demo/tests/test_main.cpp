// The window needs a QApplication (offscreen without a display) and the
// library's functions, loaded from the build tree as the program loads them
// from its own folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <cstdio>
#include <variant>

#include "library_functions.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    auto loaded = demo::LoadLibraryFunctions({DEMO_TEST_LIBRARY});
    if (const auto* problem = std::get_if<std::string>(&loaded)) {
        std::fprintf(stderr, "%s\n", problem->c_str());
        return 1;
    }
    demo::UseLibrary(std::get<demo::LibraryFunctions>(loaded));
    return RUN_ALL_TESTS();
}
