#include "library_functions.h"

#include <filesystem>

#include "program_paths.h"
#include "shared_library.h"

namespace demo {

namespace {

LibraryFunctions g_functions;

// The name of the first function the library lacks; empty when it has all.
std::string ResolveAll(void* library, LibraryFunctions& functions) {
#define DEMO_RESOLVE_FUNCTION(name)                                                                      \
    functions.name = reinterpret_cast<decltype(functions.name)>(platform::FindFunction(library, #name)); \
    if (functions.name == nullptr) return #name;
    CORVELLA_EXPORTS(DEMO_RESOLVE_FUNCTION)
#undef DEMO_RESOLVE_FUNCTION
    return {};
}

bool IsPath(const std::string& candidate) {
    return candidate.find(platform::PathSeparator()) != std::string::npos;
}

}  // namespace

std::string LibraryFileName() { return DEMO_LIBRARY_FILE; }

std::vector<std::string> LibraryCandidates(const std::string& programFolder) {
    // A folder that is a root ("C:\\", "/") has its separator already.
    const std::string folder = WithTrailingSeparator(programFolder);
    std::vector<std::string> candidates{folder + LibraryFileName()};
#if !defined(_WIN32)
    // An installed tree keeps the library in its own folder (on Windows
    // DLLs are installed beside the programs), and the system's search
    // follows. Windows' own search would look in the current folder too,
    // where any file of that name could stand: there, only the program's
    // folder.
    candidates.push_back(std::filesystem::path(folder + DEMO_BIN_TO_LIB + "/" + LibraryFileName())
                             .lexically_normal()
                             .string());
    candidates.push_back(LibraryFileName());
#endif
    return candidates;
}

std::variant<LibraryFunctions, std::string> LoadLibraryFunctions(const std::vector<std::string>& candidates) {
    std::string lacking;
    std::string unloadable;
    for (const std::string& candidate : candidates) {
        // A path is tried only where a file is; the bare name goes to the
        // system's search.
        const bool isPath = IsPath(candidate);
        if (isPath && !platform::IsFile(candidate)) continue;
        std::string reason;
        // Kept loaded for the life of the program: the window calls into it
        // until the end.
        void* library = platform::OpenLibrary(candidate, &reason);
        if (library == nullptr) {
            // A file that is there but does not load (another architecture,
            // a library it needs missing) is told as such.
            if (isPath && unloadable.empty())
                unloadable = "A biblioteca " + candidate + " não pôde ser carregada:\n" + reason;
            continue;
        }
        LibraryFunctions functions;
        const std::string missing = ResolveAll(library, functions);
        if (missing.empty()) return functions;
        // The first incomplete library is the one to tell of: a later
        // candidate found by name may be that same library again.
        if (lacking.empty())
            lacking = "A biblioteca " + platform::LibraryPath(library, candidate) + " não tem a função " +
                      missing + ".\nInstale a versão da biblioteca que acompanha este programa.";
        platform::CloseLibrary(library);
    }
    if (!lacking.empty()) return lacking;
    if (!unloadable.empty()) return unloadable;
    std::string places;
    for (const std::string& candidate : candidates) {
        if (!IsPath(candidate)) continue;
        // One folder a line: a line of its own is never cut.
        places += (places.empty() ? "" : "\nou ") + DirectoryOf(candidate);
    }
    return "A biblioteca " + LibraryFileName() + " não foi encontrada. Coloque-a na pasta do programa:\n" +
           places;
}

void UseLibrary(const LibraryFunctions& functions) { g_functions = functions; }

const LibraryFunctions& Library() { return g_functions; }

}  // namespace demo
