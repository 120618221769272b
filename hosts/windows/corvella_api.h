// The library's exports as a Windows host binds them at run time: one
// function pointer per export, resolved by name from corvella.dll.
#ifndef CORVELLA_HOSTS_WINDOWS_CORVELLA_API_H
#define CORVELLA_HOSTS_WINDOWS_CORVELLA_API_H

#include <string>
#include <vector>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "corvella.h"  // only for the function types and the calling convention

#include "corvella_exports.h"  // CORVELLA_EXPORTS: every export of corvella.def

struct CorvellaApi {
#define CORVELLA_DECLARE_POINTER(name) decltype(&::name) name = nullptr;
    CORVELLA_EXPORTS(CORVELLA_DECLARE_POINTER)
#undef CORVELLA_DECLARE_POINTER
};

struct LoadedLibrary {
    HMODULE module = nullptr;
    CorvellaApi api;
    std::vector<std::string> missing;  // exports that GetProcAddress did not find
};

// Loads the DLL at path and resolves every export by name. On failure
// module is null, or missing names what could not be resolved.
LoadedLibrary LoadCorvella(const std::string& path);

#endif
