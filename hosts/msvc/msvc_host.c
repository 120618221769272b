/* A host built the way Visual C++ builds Windows programs (the MSVC ABI,
 * linked by Microsoft's linker or lld-link, with /safeseh on 32-bit), and
 * without any C runtime: it shows that the import library corvella.lib
 * links there and that the exports it names are the DLL's. Its exit code is
 * a bit per failed check, 0 when all pass. */
#include "corvella.h"

__declspec(dllimport) void __stdcall ExitProcess(unsigned int code);

void __stdcall HostEntry(void) {
    unsigned int failures = 0;
    if (Info_Versao() != 307) failures |= 1;
    if (vCNPJ("58297038000239") != 1) failures |= 2;
    if (vCNPJ("58297038000238") != 0) failures |= 4;
    if (vCPF("52998224725") != 1) failures |= 8;
    if (vUF("ba") != 1 || vUF("ZZ") != 0) failures |= 16;
    ExitProcess(failures);
}
