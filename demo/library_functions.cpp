#include "library_functions.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

namespace demo {

namespace {

LibraryFunctions g_functions;

// The name of the first function the library lacks; empty when it has all.
QString ResolveAll(QLibrary& library, LibraryFunctions& functions) {
#define DEMO_RESOLVE_FUNCTION(name)                                                      \
    functions.name = reinterpret_cast<decltype(functions.name)>(library.resolve(#name)); \
    if (functions.name == nullptr) return QStringLiteral(#name);
    DEMO_LIBRARY_FUNCTIONS(DEMO_RESOLVE_FUNCTION)
#undef DEMO_RESOLVE_FUNCTION
    return {};
}

}  // namespace

QString LibraryFileName() { return QStringLiteral(DEMO_LIBRARY_FILE); }

QStringList LibraryCandidates(const QString& programFolder) {
    const QDir folder(programFolder);
    return {folder.filePath(LibraryFileName()),
            QDir::cleanPath(folder.filePath(QStringLiteral(DEMO_BIN_TO_LIB "/") + LibraryFileName())),
            LibraryFileName()};
}

std::variant<LibraryFunctions, QString> LoadLibraryFunctions(const QStringList& candidates) {
    QString lacking;
    for (const QString& candidate : candidates) {
        // A path is tried only where a file is; the bare name goes to the
        // system's search.
        if (candidate.contains(QLatin1Char('/')) && !QFileInfo::exists(candidate)) continue;
        // Kept loaded for the life of the program: the window calls into it
        // until the end.
        auto* library = new QLibrary(candidate);
        if (!library->load()) {
            delete library;
            continue;
        }
        LibraryFunctions functions;
        const QString missing = ResolveAll(*library, functions);
        if (missing.isEmpty()) return functions;
        // The first incomplete library is the one to tell of: a later
        // candidate found by name may be that same library again.
        if (lacking.isEmpty())
            lacking = QStringLiteral(
                          "A biblioteca %1 não tem a função %2. Instale a versão da biblioteca que "
                          "acompanha este programa.")
                          .arg(QDir::toNativeSeparators(library->fileName()), missing);
        library->unload();
        delete library;
    }
    if (!lacking.isEmpty()) return lacking;
    QStringList places;
    for (const QString& candidate : candidates) {
        if (candidate.contains(QLatin1Char('/')))
            places << QDir::toNativeSeparators(QFileInfo(candidate).path());
    }
    return QStringLiteral("A biblioteca %1 não foi encontrada. Coloque-a na pasta do programa (%2).")
        .arg(LibraryFileName(), places.join(QStringLiteral(" ou ")));
}

void UseLibrary(const LibraryFunctions& functions) { g_functions = functions; }

const LibraryFunctions& Library() { return g_functions; }

}  // namespace demo
