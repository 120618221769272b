/*
 * Implements the platform calls with stat and the dl functions; library handles pass through as
 * untyped pointers.
 */
#include <dlfcn.h>
#include <sys/stat.h>

#include <filesystem>

#include "shared_library.h"

namespace demo::platform {

char PathSeparator() { return '/'; }

bool IsFile(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

void* OpenLibrary(const std::string& path, std::string* error) {
    // RTLD_NOW makes a library with unresolved symbols fail here, not at a later call.
    void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr && error != nullptr) {
        const char* reason = ::dlerror();
        *error = reason != nullptr ? reason : "";
    }
    return library;
}

void* FindFunction(void* library, const char* name) { return ::dlsym(library, name); }

void CloseLibrary(void* library) { ::dlclose(library); }

std::string LibraryPath(void* /*library*/, const std::string& asOpened) { return asOpened; }

std::string ProgramFile() {
    // With an error code the lookup returns an empty path on failure instead of throwing.
    std::error_code error;
    return std::filesystem::read_symlink("/proc/self/exe", error).string();
}

}  // namespace demo::platform
