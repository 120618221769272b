// The library's exports as a Windows host binds them at run time: one
// function pointer per export, resolved by name from corvella.dll.
#ifndef CORVELLA_HOSTS_WINDOWS_CORVELLA_API_H
#define CORVELLA_HOSTS_WINDOWS_CORVELLA_API_H

#include <string>
#include <vector>

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include "corvella.h"  // only for the function types and the calling convention

// Every export of corvella.dll, in the order of corvella.def.
#define CORVELLA_EXPORTS(X)    \
    X(Inicia_FCI)              \
    X(Finaliza_FCI)            \
    X(Trata_FCI)               \
    X(Info_Versao)             \
    X(Define_Mensagens_FCI)    \
    X(Define_Diagnosticos_FCI) \
    X(Registro0000)            \
    X(Registro0001)            \
    X(Registro0010)            \
    X(Registro0990)            \
    X(Registro5001)            \
    X(Registro5020)            \
    X(Registro5990)            \
    X(Registro9001)            \
    X(Registro9900)            \
    X(Registro9990)            \
    X(Registro9999)            \
    X(vCPF)                    \
    X(vCNPJ)                   \
    X(vUF)                     \
    X(vCEP)                    \
    X(vCod_Leiaute)            \
    X(vInd_tipo_transporte)    \
    X(vInd_origem_processo)    \
    X(vInd_origem)             \
    X(vInd_tipo_operacao)      \
    X(vMovimento)              \
    X(vInscEst)                \
    X(vCOD_CFOP)               \
    X(vCOD_NCM)                \
    X(vCOD_PAIS)               \
    X(vCod_Municipio)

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
