/*
 * corvella.h - writes the Brazilian FCI tax file (Ficha de Conteudo de
 * Importacao) record by record.
 *
 * A host opens a session with Inicia_FCI, calls one RegistroNNNN writer per
 * record in file order, and closes the session with Finaliza_FCI. Accepted
 * records go to FCI.txt, rejected ones (with their reasons) to erro.txt, and
 * the per-type statistics to log.txt, all in the output directory.
 *
 * Text arguments are NUL-terminated 8-bit strings (Windows-1252 for the
 * library's own texts). They are never changed or kept. NULL is read as the
 * empty text. Validators answer 1 (valid) or 0 (invalid); writers answer 0
 * (written) or -1 (rejected, or no session open).
 *
 * Files: every append leaves a file with the whole new text or exactly as it
 * was, so FCI.txt never holds part of a line. One session at a time may use
 * an output directory: it stays locked from Inicia_FCI to Finaliza_FCI (or to
 * the end of the process). Both directories are made absolute when the
 * session starts.
 *
 * Threads: calls are serialised. Every export takes one process-wide lock,
 * so calls from several threads run one at a time, each in full. A process
 * has one session. A message or diagnostics handler runs on the calling
 * thread with that lock held: it may call back into the library, but must
 * not wait for another thread that does.
 */
#ifndef CORVELLA_H
#define CORVELLA_H

#include <stdint.h>

#if defined(_WIN32) && !defined(_WIN64)
#define CORVELLA_CALL __stdcall
#else
#define CORVELLA_CALL
#endif

#if defined(_WIN32)
#if defined(CORVELLA_BUILDING)
#define CORVELLA_API __declspec(dllexport)
#else
#define CORVELLA_API __declspec(dllimport)
#endif
#elif defined(CORVELLA_BUILDING)
#define CORVELLA_API __attribute__((visibility("default")))
#else
#define CORVELLA_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Receives every message the library would show in a modal box (Windows-1252
 * text, no trailing newline). Called synchronously; the library waits. */
typedef void(CORVELLA_CALL *Corvella_Mensagem)(const char *text, void *context);

/* Receives every entry the library writes to erro.txt: code is the record's
 * code ("5020"; "" for the notices of replaced files at the start), result
 * what the writer returns (0 written with observations, -1 rejected), entry
 * the entry's text exactly as written to erro.txt (Windows-1252, lines joined
 * by CR LF, beginning with its empty line, without the final CR LF). It is
 * called also when erro.txt itself could not be written. The texts live only
 * during the call. */
typedef void(CORVELLA_CALL *Corvella_Diagnostico)(const char *code, int32_t result, const char *entry,
                                                  void *context);

/* ---- Session ---------------------------------------------------------- */

/* Opens a session: checks both directories and the four reference files,
 * locks the output directory against other sessions, replaces old output
 * files (whatever stands at FCI.txt, erro.txt and log.txt is removed, never
 * followed).
 * @return -1 when a session is already open in this process; 0 otherwise,
 *         also when a check refused the start (a missing directory or
 *         reference file, an output directory in use by another session):
 *         the message says which, and no session is left open. */
CORVELLA_API int32_t CORVELLA_CALL Inicia_FCI(const char *outputDir, const char *inputDir);
/* Writes the statistics report to log.txt, closes the session and unlocks
 * the output directory. Without a session, or when called from a handler
 * during Finaliza_FCI, it does nothing. */
CORVELLA_API void CORVELLA_CALL Finaliza_FCI(void);
/* Appends one finished line to FCI.txt exactly as given, whole or not at
 * all. The line is in no count: the closing totals and log.txt count only
 * the records of the writers. */
CORVELLA_API void CORVELLA_CALL Trata_FCI(const char *line);
/* Version of the library: always 307. */
CORVELLA_API int32_t CORVELLA_CALL Info_Versao(void);
/* Routes the library's messages to handler (NULL restores the default:
 * a message box on Windows, a line on stderr elsewhere). */
CORVELLA_API void CORVELLA_CALL Define_Mensagens_FCI(Corvella_Mensagem handler, void *context);
/* Hands every entry written to erro.txt to handler as well (NULL: to none),
 * so that a host can show why a record was rejected or observed without
 * reading erro.txt back. */
CORVELLA_API void CORVELLA_CALL Define_Diagnosticos_FCI(Corvella_Diagnostico handler, void *context);

/* ---- Record writers ------------------------------------------------------
 * @return 0 when the record's line is whole in FCI.txt; -1 when it was
 *         rejected (its reasons are in erro.txt and go to the diagnostics
 *         handler), when its line could not be written (the write error is
 *         shown, and noted in erro.txt), or when no session is open. */

/* Opening of the file: taxpayer CNPJ, name, layout version ("1.0"). */
CORVELLA_API int32_t CORVELLA_CALL Registro0000(const char *cnpj, const char *name,
                                                const char *layoutVersion);
/* Opening of block 0: a free standard text. */
CORVELLA_API int32_t CORVELLA_CALL Registro0001(const char *text);
/* Identification of the establishment. */
CORVELLA_API int32_t CORVELLA_CALL Registro0010(const char *cnpj, const char *name,
                                                const char *stateRegistration, const char *address,
                                                const char *cep, const char *municipality, const char *uf);
/* Closing of block 0 with its line count. */
CORVELLA_API int32_t CORVELLA_CALL Registro0990(void);
/* Opening of block 5. */
CORVELLA_API int32_t CORVELLA_CALL Registro5001(void);
/* One item: description, NCM, item code, GTIN, unit, output value, imported
 * value, import-content coefficient. Values use "," as decimal separator. */
CORVELLA_API int32_t CORVELLA_CALL Registro5020(const char *description, const char *ncm,
                                                const char *itemCode, const char *gtin, const char *unit,
                                                const char *outputValue, const char *importedValue,
                                                const char *coefficient);
/* Closing of block 5 with its line count. */
CORVELLA_API int32_t CORVELLA_CALL Registro5990(void);
/* Opening of block 9. */
CORVELLA_API int32_t CORVELLA_CALL Registro9001(void);
/* Register of record types: one line per type written so far, its own line
 * and the fixed lines of 9990 and 9999, all appended at once or none. */
CORVELLA_API int32_t CORVELLA_CALL Registro9900(void);
/* Closing of block 9 with its line count. */
CORVELLA_API int32_t CORVELLA_CALL Registro9990(void);
/* Closing of the file with its line count; reports missing mandatory types. */
CORVELLA_API int32_t CORVELLA_CALL Registro9999(void);

/* ---- After the file: the returned file and the NF-e --------------------- */

/* Receives one item of a returned FCI file (Le_Retorno_FCI): the eight
 * fields of its 5020 record as they were handed in (description, NCM, item
 * code, GTIN, unit, output value, imported value, coefficient; Windows-1252),
 * its FCI control number (36 characters, 8-4-4-4-12 hexadecimal digits,
 * upper case: the NF-e's nFCI) and the line of the returned file it stands
 * on. The texts live only during the call. */
typedef void(CORVELLA_CALL *Corvella_ItemRetorno)(const char *description, const char *ncm,
                                                  const char *itemCode, const char *gtin, const char *unit,
                                                  const char *outputValue, const char *importedValue,
                                                  const char *coefficient, const char *fciNumber,
                                                  int32_t line, void *context);

/* Reads the file the tax authority returns for a handed-in FCI file (UTF-8
 * or UTF-16 with its byte-order mark, converted, or Windows-1252; lines
 * ending in CR LF or LF; a regular file of at most 256 MB) and calls handler
 * once per item, in file order. The control number is found by its shape,
 * not its column: the one field of the 5020 record laid out as a GUID,
 * wherever it stands (lower-case digits are handed on upper case); the
 * fields left must be the item's eight, each of its shape (an NCM of eight
 * digits; an item code, not starting with = + - @; a GTIN of digits or
 * empty; values and coefficient as unsigned numbers; no NUL). The whole file
 * is checked before handler is first called: a line that is not a record, a
 * 5020 record cut short, without a control number, with two, with one that
 * is not hexadecimal, with more than eight other fields (a "|" inside a
 * field), with a field not of its shape, a number given to two items, and a
 * file without items are refused with a message that names the line (as
 * Inicia_FCI's, through the message handler). Needs no session.
 * @return 0 when every item was handed to handler; -1 when the file was
 *         refused or could not be read (the message says why), or handler is
 *         NULL. */
CORVELLA_API int32_t CORVELLA_CALL Le_Retorno_FCI(const char *path, Corvella_ItemRetorno handler,
                                                  void *context);
/* The NF-e origin code (orig) of a good made in Brazil with imported content,
 * from its import-content coefficient as FCI.txt writes it ("38,01"; "38.01"
 * too): 5 up to 40 %, 3 above 40 % up to 70 %, 8 above 70 %. An item needs a
 * new FCI when this band changes.
 * @return 5, 3 or 8; -1 when coefficient is not a number of 0 or more. */
CORVELLA_API int32_t CORVELLA_CALL Origem_FCI(const char *coefficient);

/* ---- Validators (1 valid, 0 invalid) ---------------------------------- */

/* CPF by its two check digits. */
CORVELLA_API uint8_t CORVELLA_CALL vCPF(const char *cpf);
/* CNPJ (numeric or alphanumeric) by its two check digits; empty is valid. */
CORVELLA_API uint8_t CORVELLA_CALL vCNPJ(const char *cnpj);
/* Two-letter state code or "EX". */
CORVELLA_API uint8_t CORVELLA_CALL vUF(const char *uf);
/* Eight-digit postal code. */
CORVELLA_API uint8_t CORVELLA_CALL vCEP(const char *cep);
/* Layout version ("1.0"), bare or followed by "|". */
CORVELLA_API uint8_t CORVELLA_CALL vCod_Leiaute(const char *layoutVersion);
/* Transport type indicator, followed by one separator character. */
CORVELLA_API uint8_t CORVELLA_CALL vInd_tipo_transporte(const char *indicator);
/* Process origin indicator (0, 1, 2 or 9). */
CORVELLA_API uint8_t CORVELLA_CALL vInd_origem_processo(const char *indicator);
/* Origin indicator, followed by one separator character. */
CORVELLA_API uint8_t CORVELLA_CALL vInd_origem(const char *indicator);
/* Operation type indicator (first character 0 or 1). */
CORVELLA_API uint8_t CORVELLA_CALL vInd_tipo_operacao(const char *indicator);
/* Movement flag (first character 0 or 1). */
CORVELLA_API uint8_t CORVELLA_CALL vMovimento(const char *flag);
/* State registration for a state: accepts every value. */
CORVELLA_API uint8_t CORVELLA_CALL vInscEst(const char *stateRegistration, const char *uf);
/* CFOP code in cfop.res; needs a session; argument ends in "|". */
CORVELLA_API uint8_t CORVELLA_CALL vCOD_CFOP(const char *cfop);
/* NCM code in ncm.res; needs a session; argument ends in "|". */
CORVELLA_API uint8_t CORVELLA_CALL vCOD_NCM(const char *ncm);
/* Country code in pais.res; needs a session; argument ends in "|". */
CORVELLA_API uint8_t CORVELLA_CALL vCOD_PAIS(const char *country);
/* Municipality code in municipio.res; needs a session; argument ends in "|". */
CORVELLA_API uint8_t CORVELLA_CALL vCod_Municipio(const char *municipality);

#ifdef __cplusplus
}
#endif

#endif /* CORVELLA_H */
