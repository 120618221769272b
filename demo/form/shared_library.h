// The system calls that load a shared library and find its functions, one
// file per system. Paths and messages are UTF-8.
#pragma once

#include <string>

namespace demo::platform {

// The separator of the system's paths.
char PathSeparator();

bool IsFile(const std::string& path);

// A loaded library, or nullptr with the system's reason in *error. A name
// without a separator goes to the system's own search.
void* OpenLibrary(const std::string& path, std::string* error);
void* FindFunction(void* library, const char* name);
void CloseLibrary(void* library);

// The file the library was loaded from, as the system names it.
std::string LibraryPath(void* library, const std::string& asOpened);

// The running program's own file.
std::string ProgramFile();

}  // namespace demo::platform
