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
 * Calls are not thread-safe: a process has one session, driven from one
 * thread at a time.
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

/* ---- Session ---------------------------------------------------------- */

/* Opens a session: checks both directories and the four reference files,
 * replaces old output files. -1 when a session is already open, else 0. */
CORVELLA_API int32_t CORVELLA_CALL Inicia_FCI(const char *outputDir, const char *inputDir);
/* Writes the statistics report to log.txt and closes the session. */
CORVELLA_API void CORVELLA_CALL Finaliza_FCI(void);
/* Appends one finished line to FCI.txt exactly as given. */
CORVELLA_API void CORVELLA_CALL Trata_FCI(const char *line);
/* Version of the library: always 307. */
CORVELLA_API int32_t CORVELLA_CALL Info_Versao(void);
/* Routes the library's messages to handler (NULL restores the default:
 * a message box on Windows, a line on stderr elsewhere). */
CORVELLA_API void CORVELLA_CALL Define_Mensagens_FCI(Corvella_Mensagem handler, void *context);

/* ---- Record writers (0 written, -1 rejected or no session) ------------- */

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
/* Register of record types: one line per type written so far. */
CORVELLA_API int32_t CORVELLA_CALL Registro9900(void);
/* Closing of block 9 with its line count. */
CORVELLA_API int32_t CORVELLA_CALL Registro9990(void);
/* Closing of the file with its line count; reports missing mandatory types. */
CORVELLA_API int32_t CORVELLA_CALL Registro9999(void);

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
