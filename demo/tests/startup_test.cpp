// What the program needs before its window opens: the library and each of
// its functions, found or named to the user; Qt's texts in Portuguese.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <variant>

#include "library_functions.h"
#include "qt_translations.h"

namespace {

// Gives the loader's error text, or an empty string when loading succeeded. A test that expects a
// certain text therefore fails if the library loads after all.
QString LoadProblem(const std::vector<std::string>& candidates) {
    auto loaded = demo::LoadLibraryFunctions(candidates);
    const auto* problem = std::get_if<std::string>(&loaded);
    return problem != nullptr ? QString::fromStdString(*problem) : QString();
}

QString LibraryFileName() { return QString::fromStdString(demo::LibraryFileName()); }

TEST(LibraryLoading, ResolvesEveryFunctionOfTheRealLibrary) {
    auto loaded = demo::LoadLibraryFunctions({DEMO_TEST_LIBRARY});
    ASSERT_TRUE(std::holds_alternative<demo::LibraryFunctions>(loaded))
        << LoadProblem({DEMO_TEST_LIBRARY}).toStdString();
    // Calling two of the functions shows that the pointers work: the version must match that of
    // the library the tests already use, and "DF" must be accepted as a state.
    const demo::LibraryFunctions& functions = std::get<demo::LibraryFunctions>(loaded);
    EXPECT_EQ(functions.Info_Versao(), demo::Library().Info_Versao());
    EXPECT_EQ(functions.vUF("DF"), 1);
}

TEST(LibraryLoading, NamesTheFunctionALibraryLacks) {
    const QString problem = LoadProblem({DEMO_STANDIN_LIBRARY});
    EXPECT_TRUE(problem.contains(QStringLiteral("não tem a função vCOD_PAIS"))) << problem.toStdString();
    EXPECT_TRUE(problem.contains(QDir::toNativeSeparators(QStringLiteral(DEMO_STANDIN_LIBRARY))))
        << problem.toStdString();
}

TEST(LibraryLoading, AFolderWithoutTheLibraryNamesItsFileAndTheFolder) {
    QTemporaryDir empty;
    std::vector<std::string> candidates = demo::LibraryCandidates(empty.path().toStdString());
    // Drops the third candidate, the bare file name without a folder, whose outcome would not
    // depend on the empty folder this test sets up.
    candidates.resize(2);
    const QString problem = LoadProblem(candidates);
    EXPECT_TRUE(problem.contains(LibraryFileName() + QStringLiteral(" não foi encontrada")))
        << problem.toStdString();
    EXPECT_TRUE(problem.contains(QDir::toNativeSeparators(empty.path()))) << problem.toStdString();
}

TEST(LibraryLoading, AFileThatDoesNotLoadIsToldAsSuch) {
    QTemporaryDir folder;
    // The file has the library's own name but not its contents, so it is found and then fails to
    // load, which must read differently from a missing file.
    const QString notALibrary = folder.filePath(LibraryFileName());
    QFile file(notALibrary);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a library");
    file.close();
    const QString problem = LoadProblem({notALibrary.toStdString()});
    EXPECT_TRUE(problem.contains(QStringLiteral("não pôde ser carregada"))) << problem.toStdString();
    EXPECT_TRUE(problem.contains(QDir::toNativeSeparators(notALibrary))) << problem.toStdString();
}

TEST(LibraryLoading, LooksBesideTheProgramThenInTheInstalledLibraryFolder) {
    const std::vector<std::string> candidates = demo::LibraryCandidates("/opt/corvella/bin");
    ASSERT_EQ(candidates.size(), 3U);
    EXPECT_EQ(candidates[0], "/opt/corvella/bin/" + demo::LibraryFileName());
    // Only the start and the end are fixed, which leaves room for a subfolder or suffix after
    // "lib".
    EXPECT_TRUE(candidates[1].starts_with("/opt/corvella/lib")) << candidates[1];
    EXPECT_TRUE(candidates[1].ends_with("/" + demo::LibraryFileName()));
    EXPECT_EQ(candidates[2], demo::LibraryFileName());
}

// A file that lacks a function does not end the search; the next candidate is still tried.
TEST(LibraryLoading, ACompleteLibraryAfterAnIncompleteOneIsTaken) {
    auto loaded = demo::LoadLibraryFunctions({DEMO_STANDIN_LIBRARY, DEMO_TEST_LIBRARY});
    EXPECT_TRUE(std::holds_alternative<demo::LibraryFunctions>(loaded));
}

TEST(QtTranslations, PortugueseLocalesGetQtsOwnTextsInPortuguese) {
    // Read before any translator is installed, since afterwards the same call gives "Cancelar".
    // The English locale is tried first for the same reason: it must be refused, and the
    // Portuguese translator stays with the application once installed.
    const QString before = QCoreApplication::translate("QPlatformTheme", "Cancel");
    EXPECT_FALSE(
        demo::InstallQtTranslations(*QCoreApplication::instance(), QLocale(QStringLiteral("en_US"))));
    ASSERT_TRUE(demo::InstallQtTranslations(*QCoreApplication::instance(), QLocale(QStringLiteral("pt_BR"))))
        << "Qt's pt_BR translations (Debian qt6-translations-l10n) are missing";
    EXPECT_EQ(before, QStringLiteral("Cancel"));
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel").toStdString(), "Cancelar");
    EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:").toStdString(), "Procurar em:");
}

}  // namespace
