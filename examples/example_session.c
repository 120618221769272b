/* A small host: writes one complete FCI file with two items.
 * Usage: example_session OUTPUT_DIR INPUT_DIR */
#include <stdio.h>

#include "corvella.h"

/* Opens a session on the two directories, sends the records in file order from 0000 to 9999, then
   closes it. A nonzero result from a record call is counted rather than ending the run, so one
   rejected record still lets the later ones be sent. */
int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: %s OUTPUT_DIR INPUT_DIR\n", argv[0]);
        return 2;
    }
    /* Nothing has been opened for writing records if this fails, so the program leaves without
       calling Finaliza_FCI. */
    if (Inicia_FCI(argv[1], argv[2]) != 0) return 1;
    int rejected = 0;
    rejected += Registro0000("58297038000239", "Nome do contribuinte", "1.0") != 0;
    rejected += Registro0001("Texto padrao") != 0;
    rejected += Registro0010("58297038000239", "NOME RAZAO SOCIAL", "0761524900183", "Rua A, 10", "41720050",
                             "Salvador", "BA") != 0;
    rejected += Registro0990() != 0;
    rejected += Registro5001() != 0;
    /* Amounts are text with a decimal comma. The last is the second amount as a percentage of the
       first: 4567,89 / 9123,45 gives 50,07. */
    rejected +=
        Registro5020("Motor de pistao", "84073490", "MOT-001", "", "UN", "9123,45", "4567,89", "50,07") != 0;
    rejected += Registro5020("Microfone", "85181020", "MIC-7", NULL, "UN", "120,00", "80,00", "66,67") != 0;
    rejected += Registro5990() != 0;
    rejected += Registro9001() != 0;
    rejected += Registro9900() != 0;
    rejected += Registro9990() != 0;
    rejected += Registro9999() != 0;
    /* Reached even when records were rejected, so a session that started is closed before the
       result is reported. */
    Finaliza_FCI();
    printf("FCI file written to %s (FCI.txt, log.txt%s)\n", argv[1], rejected ? ", erro.txt" : "");
    return rejected ? 1 : 0;
}
