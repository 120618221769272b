// A second host process for the tests of two sessions on one folder.
//
//   corvella_session_probe start <output> <input>
//       starts a session, writes one record, ends it; prints every message
//       and the results, one per line.
//   corvella_session_probe hold <output> <input>
//       starts a session, writes one record, prints "ready" and keeps the
//       session open until its standard input closes (or it is killed).
#include <cstdio>
#include <cstring>
#include <string>

#include "corvella.h"

namespace {

void CORVELLA_CALL PrintMessage(const char* text, void*) {
    std::printf("message: %s\n", text);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s start|hold <output> <input>\n", argv[0]);
        return 2;
    }
    Define_Mensagens_FCI(&PrintMessage, nullptr);
    std::printf("start: %d\n", Inicia_FCI(argv[2], argv[3]));
    std::printf("record: %d\n", Registro0000("58297038000239", "Outro processo", "1.0"));
    if (std::strcmp(argv[1], "hold") == 0) {
        std::printf("ready\n");
        std::fflush(stdout);
        while (std::getchar() != EOF) {
        }
    }
    Finaliza_FCI();
    std::fflush(stdout);
    return 0;
}
