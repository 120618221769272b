#include "corvella_api.h"

namespace {

// GetProcAddress gives a FARPROC; going through void (*)() is the
// conversion that compilers accept between unrelated function types.
template <typename Function>
Function ResolveExport(HMODULE module, const char* name) {
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

}  // namespace

LoadedLibrary LoadCorvella(const std::string& path) {
    LoadedLibrary loaded;
    loaded.module = LoadLibraryA(path.c_str());
    if (loaded.module == nullptr) return loaded;
#define CORVELLA_RESOLVE(name)                                                        \
    loaded.api.name = ResolveExport<decltype(loaded.api.name)>(loaded.module, #name); \
    if (loaded.api.name == nullptr) loaded.missing.emplace_back(#name);
    CORVELLA_EXPORTS(CORVELLA_RESOLVE)
#undef CORVELLA_RESOLVE
    return loaded;
}
