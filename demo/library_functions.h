// The library functions the window calls, resolved by name when the program
// starts. The window does not link the library: a missing library, or one
// that lacks a function, is then told to the user in a message box that
// names it, instead of the program failing to start without a word (or
// vanishing when the button that needs the function is pressed).
#pragma once

#include <QString>
#include <QStringList>
#include <variant>

#include "corvella.h"  // the functions' types and calling convention only

// Every export the window calls, in the order the header declares them.
#define DEMO_LIBRARY_FUNCTIONS(X) \
    X(Inicia_FCI)                 \
    X(Finaliza_FCI)               \
    X(Info_Versao)                \
    X(Define_Mensagens_FCI)       \
    X(Registro0000)               \
    X(Registro0001)               \
    X(Registro0010)               \
    X(Registro0990)               \
    X(Registro5001)               \
    X(Registro5020)               \
    X(Registro5990)               \
    X(Registro9001)               \
    X(Registro9900)               \
    X(Registro9990)               \
    X(Registro9999)               \
    X(vCPF)                       \
    X(vCNPJ)                      \
    X(vUF)                        \
    X(vCEP)                       \
    X(vCod_Leiaute)               \
    X(vInd_tipo_transporte)       \
    X(vInd_origem_processo)       \
    X(vInd_origem)                \
    X(vInd_tipo_operacao)         \
    X(vMovimento)                 \
    X(vInscEst)                   \
    X(vCOD_CFOP)                  \
    X(vCOD_NCM)                   \
    X(vCOD_PAIS)                  \
    X(vCod_Municipio)

namespace demo {

struct LibraryFunctions {
#define DEMO_DECLARE_FUNCTION(name) decltype(&::name) name = nullptr;
    DEMO_LIBRARY_FUNCTIONS(DEMO_DECLARE_FUNCTION)
#undef DEMO_DECLARE_FUNCTION
};

// The library's file name on this system ("libcorvella.so.3",
// "corvella.dll").
QString LibraryFileName();

// Where the program looks for the library, in order: beside itself, in the
// library folder of an installed tree (bin/../lib), then (not on Windows)
// the system's own search (the bare file name).
QStringList LibraryCandidates(const QString& programFolder);

// Loads the first candidate that loads and resolves every function; the
// message for the user (Portuguese, as the window) when none does. The
// library stays loaded for the life of the program.
std::variant<LibraryFunctions, QString> LoadLibraryFunctions(const QStringList& candidates);

// The functions in use; set once at start, before the window is created.
void UseLibrary(const LibraryFunctions& functions);
const LibraryFunctions& Library();

}  // namespace demo
