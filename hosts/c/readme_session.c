/* The C session of docs/hosts.md, linked against the library as a C program
 * would be, followed by a byte-for-byte check of what it left in the output
 * directory. The environment's decimal separator is "." (LC_ALL=C).
 *
 * Usage: readme_session OUTPUT_DIR INPUT_DIR */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "corvella.h"

/* Counted by show() and read by main() after the session. An accepted session must leave it at 0,
   because a single message fails the run even if the files match. */
static int messages_shown = 0;

static void CORVELLA_CALL show(const char *text, void *context) {
    (void)context;
    /* The count goes up before the text is printed, and context is unused because the handler is
       registered with NULL. */
    ++messages_shown;
    fprintf(stderr, "corvella: %s\n", text); /* Windows-1252 text */
}

/* The session exactly as docs/hosts.md shows it; 1 when a record was rejected. */
static int write_fci_file(const char *output_dir, const char *input_dir) {
    /* Results are gathered with |=, so one nonzero answer sticks while the later records are still
       sent and the session still reaches Finaliza_FCI. */
    int rejected = 0;
    Define_Mensagens_FCI(show, NULL);
    /* A session that does not open returns the same 1 as a rejected record, and no record function
       or Finaliza_FCI is called. */
    if (Inicia_FCI(output_dir, input_dir) != 0) return 1;
    rejected |= Registro0000("58297038000239", "Nome do contribuinte", "1.0");
    rejected |= Registro0001("Texto padrao");
    rejected |= Registro0010("58297038000239", "NOME RAZAO SOCIAL", "0761524900183", "Rua A, 10", "41720050",
                             "Salvador", "BA");
    rejected |= Registro0990();
    rejected |= Registro5001();
    rejected |=
        Registro5020("Motor de pistao", "84073490", "MOT-001", "", "UN", "9123,45", "4567,89", "50,07");
    rejected |= Registro5990();
    rejected |= Registro9001();
    rejected |= Registro9900();
    rejected |= Registro9990();
    rejected |= Registro9999();
    Finaliza_FCI();
    return rejected != 0;
}

/* The counts follow from the lines. Block 0 has 4 lines and block 5 has 3. Block 9 has 14: the
   9001 line, eleven 9900 lines, 9990 and 9999. Hence 9999 carries 4 + 3 + 14 = 21. Adding a record
   above changes several of these lines together. */
static const char expected_fci[] =
    "|0000|58297038000239|Nome do contribuinte|1.0|\r\n"
    "|0001|Texto padrao|\r\n"
    "|0010|58297038000239|NOME RAZAO SOCIAL|0761524900183|Rua A, 10|41720050|Salvador|BA|\r\n"
    "|0990|4|\r\n"
    "|5001|\r\n"
    "|5020|Motor de pistao|84073490|MOT-001||UN|9123,45|4567,89|50,07|\r\n"
    "|5990|3|\r\n"
    "|9001|\r\n"
    "|9900|0000|1|\r\n|9900|0001|1|\r\n|9900|0010|1|\r\n|9900|0990|1|\r\n"
    "|9900|5001|1|\r\n|9900|5020|1|\r\n|9900|5990|1|\r\n|9900|9001|1|\r\n"
    "|9900|9900|11|\r\n|9900|9990|1|\r\n|9900|9999|1|\r\n"
    "|9990|14|\r\n"
    "|9999|21|\r\n";

#define RULE "-----------------------------------------------------\r\n"
/* Ten record types count 1 each and 9900 counts 10, which gives the total of 20. That is one less
   than the 21 lines of FCI.txt, where 9900 has eleven lines. */
static const char expected_log[] =
    "Estast\xEDsticas dos Registros:\r\n"
    "\r\n"
    "REGISTROS\tOK\tOBS\tERROS\t%ERRO\tTOTAL\r\n" RULE
    "Registro 0000\t1\t0\t0\t0.00%\t1\r\n"
    "Registro 0001\t1\t0\t0\t0.00%\t1\r\n"
    "Registro 0010\t1\t0\t0\t0.00%\t1\r\n"
    "Registro 0990\t1\t0\t0\t0.00%\t1\r\n"
    "Registro 5001\t1\t0\t0\t0.00%\t1\r\n"
    "Registro 5020\t1\t0\t0\t0.00%\t1\r\n"
    "Registro 5990\t1\t0\t0\t0.00%\t1\r\n"
    "Registro 9001\t1\t0\t0\t0.00%\t1\r\n"
    "Registro 9900\t10\t0\t0\t0.00%\t10\r\n"
    "Registro 9990\t1\t0\t0\t0.00%\t1\r\n"
    "Registro 9999\t1\t0\t0\t0.00%\t1\r\n" RULE "Total\t\t20\t0\t0\t0.00%\t20\r\n";

/* The whole file, or NULL when it cannot be read; *size gets its length. */
static char *read_file(const char *path, size_t *size) {
    /* Binary mode keeps CR LF as it is on disk, which a byte-for-byte comparison needs. */
    FILE *file = fopen(path, "rb");
    if (file == NULL) return NULL;
    /* At most 65536 bytes are read. The expected texts are far shorter, so a longer file still
       fails on its length. */
    size_t capacity = 1 << 16;
    char *contents = malloc(capacity);
    *size = contents != NULL ? fread(contents, 1, capacity, file) : 0;
    /* The file is closed whether or not malloc succeeded. The caller owns the returned buffer and
       frees it. */
    fclose(file);
    return contents;
}

static void remove_old_output(const char *dir) {
    static const char *const names[] = {"FCI.txt", "erro.txt", "log.txt"};
    for (size_t i = 0; i < sizeof names / sizeof names[0]; ++i) {
        char path[4096];
        snprintf(path, sizeof path, "%s/%s", dir, names[i]);
        /* The result is ignored because on a first run there is nothing to remove. */
        remove(path);
    }
}

static int check_file(const char *dir, const char *name, const char *expected) {
    char path[4096];
    snprintf(path, sizeof path, "%s/%s", dir, name);
    size_t size = 0;
    char *actual = read_file(path, &size);
    /* The length is compared before memcmp, so memcmp never reads past the end of either buffer. A
       file that could not be read counts as different. */
    const int same = actual != NULL && size == strlen(expected) && memcmp(actual, expected, size) == 0;
    if (!same) fprintf(stderr, "FAIL: %s differs from the expected contents\n", path);
    /* actual may be NULL here, which free() accepts. */
    free(actual);
    return same;
}

int main(int argc, char **argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: %s OUTPUT_DIR INPUT_DIR\n", argv[0]);
        /* Exit code 2 means wrong usage, which keeps it apart from 1 for a failed check. */
        return 2;
    }
    const char *output_dir = argv[1];
    int failed = 0;
    remove_old_output(output_dir); /* a run of its own, whatever ran before */
    if (write_fci_file(output_dir, argv[2]) != 0) {
        fprintf(stderr, "FAIL: a record was rejected\n");
        ++failed;
    }
    if (messages_shown != 0) {
        fprintf(stderr, "FAIL: the session showed %d messages\n", messages_shown);
        ++failed;
    }
    /* check_file() answers 1 for a match, so its negation adds 1 for each file that differs. */
    failed += !check_file(output_dir, "FCI.txt", expected_fci);
    failed += !check_file(output_dir, "log.txt", expected_log);
    char error_path[4096];
    snprintf(error_path, sizeof error_path, "%s/erro.txt", output_dir);
    /* Opening for reading serves as a portable test of existence; the contents do not matter. */
    FILE *error_file = fopen(error_path, "rb");
    if (error_file != NULL) {
        fclose(error_file);
        fprintf(stderr, "FAIL: %s exists although every record was accepted\n", error_path);
        ++failed;
    }
    printf("readme_session (C): %s\n", failed == 0 ? "output files as expected" : "FAILED");
    return failed == 0 ? 0 : 1;
}
