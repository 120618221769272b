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
    CORVELLA_EXPORTS(DEMO_RESOLVE_FUNCTION)
#undef DEMO_RESOLVE_FUNCTION
    return {};
}

}  // namespace

QString LibraryFileName() { return QStringLiteral(DEMO_LIBRARY_FILE); }

QStringList LibraryCandidates(const QString& programFolder) {
    const QDir folder(programFolder);
    QStringList candidates{
        folder.filePath(LibraryFileName()),
        QDir::cleanPath(folder.filePath(QStringLiteral(DEMO_BIN_TO_LIB "/") + LibraryFileName()))};
#if !defined(Q_OS_WIN)
    // Windows' own search would look in the current folder too, where any
    // file of that name could stand: there, only the program's folders.
    candidates << LibraryFileName();
#endif
    return candidates;
}

std::variant<LibraryFunctions, QString> LoadLibraryFunctions(const QStringList& candidates) {
    QString lacking;
    QString unloadable;
    for (const QString& candidate : candidates) {
        // A path is tried only where a file is; the bare name goes to the
        // system's search.
        const bool isPath = candidate.contains(QLatin1Char('/'));
        if (isPath && !QFileInfo::exists(candidate)) continue;
        // Kept loaded for the life of the program: the window calls into it
        // until the end.
        auto* library = new QLibrary(candidate);
        if (!library->load()) {
            // A file that is there but does not load (another architecture,
            // a library it needs missing) is told as such.
            if (isPath && unloadable.isEmpty()) {
                unloadable = QStringLiteral("A biblioteca %1 não pôde ser carregada:\n%2")
                                 .arg(QDir::toNativeSeparators(candidate), library->errorString());
            }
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
                          "A biblioteca %1 não tem a função %2.\nInstale a versão da biblioteca que "
                          "acompanha este programa.")
                          .arg(QDir::toNativeSeparators(library->fileName()), missing);
        library->unload();
        delete library;
    }
    if (!lacking.isEmpty()) return lacking;
    if (!unloadable.isEmpty()) return unloadable;
    QStringList places;
    for (const QString& candidate : candidates) {
        if (candidate.contains(QLatin1Char('/')))
            places << QDir::toNativeSeparators(QFileInfo(candidate).path());
    }
    // One folder a line: a line of its own is never cut.
    return QStringLiteral("A biblioteca %1 não foi encontrada. Coloque-a na pasta do programa:\n%2")
        .arg(LibraryFileName(), places.join(QStringLiteral("\nou ")));
}

void UseLibrary(const LibraryFunctions& functions) { g_functions = functions; }

const LibraryFunctions& Library() { return g_functions; }

}  // namespace demo
