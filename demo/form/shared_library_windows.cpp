#include <windows.h>

#include "shared_library.h"
#include "utf16.h"

namespace demo::platform {

char PathSeparator() { return '\\'; }

bool IsFile(const std::string& path) {
    const DWORD attributes = ::GetFileAttributesW(Utf8ToUtf16(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

namespace {

// The system's text for an error number, without its line end; a "%1" in it
// stands for the file.
std::string SystemMessage(DWORD error, const std::string& file) {
    wchar_t* text = nullptr;
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message = length != 0 && text != nullptr ? std::wstring(text, length) : std::wstring();
    if (text != nullptr) ::LocalFree(text);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r')) message.pop_back();
    if (message.empty()) return "erro " + std::to_string(error);
    std::string reason = Utf16ToUtf8(message);
    for (std::size_t at = reason.find("%1"); at != std::string::npos;
         at = reason.find("%1", at + file.size()))
        reason.replace(at, 2, file);
    return reason;
}

// The file a module was loaded from (nullptr: the program); empty when
// Windows cannot say.
std::string ModuleFile(HMODULE module) {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(module, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) return Utf16ToUtf8(path.substr(0, length));
        path.resize(path.size() * 2);
    }
}

}  // namespace

void* OpenLibrary(const std::string& path, std::string* error) {
    // Only the given file: its own folder, then the system's, for the DLLs
    // it needs; never the current folder.
    const std::wstring file = Utf8ToUtf16(path);
    HMODULE library = ::LoadLibraryExW(file.c_str(), nullptr,
                                       LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    // Windows 7 without its update KB2533623 knows no such flags; the path
    // is a full one, and its folder is searched first for what it needs.
    if (library == nullptr && ::GetLastError() == ERROR_INVALID_PARAMETER)
        library = ::LoadLibraryExW(file.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (library == nullptr && error != nullptr) *error = SystemMessage(::GetLastError(), path);
    return reinterpret_cast<void*>(library);
}

void* FindFunction(void* library, const char* name) {
    return reinterpret_cast<void*>(::GetProcAddress(static_cast<HMODULE>(library), name));
}

void CloseLibrary(void* library) { ::FreeLibrary(static_cast<HMODULE>(library)); }

std::string LibraryPath(void* library, const std::string& asOpened) {
    const std::string path = ModuleFile(static_cast<HMODULE>(library));
    return path.empty() ? asOpened : path;
}

std::string ProgramFile() { return ModuleFile(nullptr); }

}  // namespace demo::platform
