// The library's own Portuguese texts, as Windows-1252 bytes. Hosts and
// stored files depend on every byte, misspellings included.
#pragma once

#include <string_view>

namespace corvella::texts {

// Session start.
inline constexpr std::string_view kOutputDirMissing =
    "Erro. Diret\xF3rio de sa\xED"
    "da informado inexistente. ";
inline constexpr std::string_view kInputDirMissing = "Erro. Diret\xF3rio de entrada informado inexistente. ";
inline constexpr std::string_view kReferenceMissingPrefix = "Erro. O arquivo de entrada ";
inline constexpr std::string_view kReferenceMissingSuffix = " n\xE3o foi encontrado em ";
inline constexpr std::string_view kFciReplaced =
    "\tO arquivo de FCI previamente existente foi substitu\xED"
    "do pelo novo arquivo gerado.";
inline constexpr std::string_view kErrorReplaced =
    "\tO arquivo de ERRO previamente existente foi substitu\xED"
    "do pelo novo arquivo gerado.";
inline constexpr std::string_view kLogReplaced =
    "\tO arquivo de LOG previamente existente foi substitu\xED"
    "do pelo novo arquivo gerado.";
inline constexpr std::string_view kNoSession =
    "-0   Fun\xE7\xE3o Inicia_FCI n\xE3o foi chamada antes de chamar uma fun\xE7\xE3o de registro";

// Output files.
inline constexpr std::string_view kWriteFailed = "Erro ao tentar escrever no arquivo ";
// A record refused because its line could not be appended, in its entry.
inline constexpr std::string_view kWriteFailedError = "-99   Erro ao tentar escrever no arquivo ";
// "\tO arquivo de entrada NCM.RES existe com mais de um nome ...: foi usado
// ncm.res (outros: NCM.res)."
inline constexpr std::string_view kReferenceCaseChoicePrefix = "\tO arquivo de entrada ";
inline constexpr std::string_view kReferenceCaseChoiceUsed =
    " existe com mais de um nome, que diferem s\xF3 em mai\xFAsculas e min\xFAsculas: foi usado ";
inline constexpr std::string_view kReferenceCaseChoiceOthers = " (outros: ";
inline constexpr std::string_view kReferenceCaseChoiceEnd = ").";
inline constexpr std::string_view kOutputDirInUse =
    "Erro. O diret\xF3rio de sa\xED"
    "da est\xE1 em uso por outra gera\xE7\xE3o do FCI. ";
inline constexpr std::string_view kErrorsHeading = "\tErro(s) do Registro:";
inline constexpr std::string_view kObservationsHeading = "\tObserva\xE7\xE3o do Registro:";
inline constexpr std::string_view kItemPrefix = "\t  ";

// Field formatter.
inline constexpr std::string_view kOverflowPermitted =
    "Quantidade de caracteres maior que o permitido - Permitido: ";
inline constexpr std::string_view kOverflowPassed = "; Passados: ";

// Record writers.
inline constexpr std::string_view kOneOnlyPrefix = "-1   S\xF3 deve haver 1(um) Registro";
inline constexpr std::string_view kOneOnlyMiddle = " no arquivo do FCI : Fun\xE7\xE3o Registro";
inline constexpr std::string_view kOneOnlySuffix = " chamada mais de 1(uma) vez";
inline constexpr std::string_view kMandatoryMiddle =
    " obrigat\xF3rio : O arquivo deve conter pelo menos 1 registro deste tipo";

// A record's own checks: the number, three blanks and the text, followed by
// the formatted field.
inline constexpr std::string_view kTaxpayerCnpjInvalid = "-2   CNPJ do Contribuinte Inv\xE1lido : ";
inline constexpr std::string_view kLayoutVersionInvalid =
    "-3   C\xF3"
    "digo da vers\xE3o do leiaute Inv\xE1lido : ";
inline constexpr std::string_view kCnpjInvalid = "-2   CNPJ Inv\xE1lido : ";
inline constexpr std::string_view kStateRegistrationInvalid =
    "-4   Inscri\xE7\xE3o Estadual do estabelecimento Inv\xE1lida : ";
inline constexpr std::string_view kPostalCodeInvalid =
    "-5   C\xF3"
    "digo de Endere\xE7"
    "amento Postal Inv\xE1lida: ";
inline constexpr std::string_view kStateInvalid = "-7   Unidade da Federa\xE7\xE3o Inv\xE1lida : ";
inline constexpr std::string_view kNcmInvalid =
    "-2   C\xF3"
    "digo do NCM Inv\xE1lido : ";
// "-4 Registro0001 obrigatório ...": a mandatory record missing.
inline constexpr std::string_view kMandatoryRecordWord = " Registro";

// Statistics report.
inline constexpr std::string_view kStatisticsTitle = "Estast\xEDsticas dos Registros:";
inline constexpr std::string_view kStatisticsHeader = "REGISTROS\tOK\tOBS\tERROS\t%ERRO\tTOTAL";
inline constexpr std::string_view kStatisticsRule = "-----------------------------------------------------";

// The returned file (Le_Retorno_FCI): "Erro. Arquivo de retorno, linha 7: "
// and the fault.
inline constexpr std::string_view kReturnedUnreadable =
    "Erro. O arquivo de retorno informado n\xE3o foi encontrado ou n\xE3o p\xF4"
    "de ser lido: ";
inline constexpr std::string_view kReturnedLinePrefix = "Erro. Arquivo de retorno, linha ";
// Each fault of a returned file, in the order of cycle::ReturnedFault: {1}
// is its detail, {2} the line of the item it repeats, {3} the field's name.
inline constexpr std::string_view kReturnedFaultPatterns[] = {
    ": a linha n\xE3o \xE9 um registro (deve come\xE7"
    "ar e terminar com |).",
    ": o registro 5020 est\xE1 incompleto (faltam campos do item).",
    ": o registro 5020 n\xE3o tem o n\xFAmero de controle da FCI (8-4-4-4-12 d\xEDgitos hexadecimais).",
    ": o n\xFAmero de controle da FCI n\xE3o \xE9 hexadecimal: {1}",
    ": o registro 5020 tem mais de um n\xFAmero de controle da FCI: {1}",
    ": o registro 5020 tem {1} campos al\xE9m do n\xFAmero de controle da FCI, onde um item tem 8 (um | "
    "dentro de "
    "um campo?).",
    ": o campo {3} do registro 5020 n\xE3o tem a forma devida: {1}",
    ": o n\xFAmero de controle da FCI j\xE1 foi dado ao item da linha {2}: {1}",
    ": a linha \xE9 mais longa do que qualquer registro (64 KB, 64 campos).",
    ": o arquivo tem mais itens do que um arquivo FCI jamais tem (2.000.000).",
    "Erro. O arquivo de retorno n\xE3o tem nenhum registro 5020: ",
};
// The item fields of a 5020 record, as the messages name them.
inline constexpr std::string_view kReturnedFieldNames[] = {"descri\xE7\xE3o",
                                                           "NCM",
                                                           "c\xF3"
                                                           "digo do item",
                                                           "GTIN",
                                                           "unidade",
                                                           "valor de sa\xED"
                                                           "da",
                                                           "valor importado",
                                                           "coeficiente"};
inline constexpr std::string_view kReturnedNotUtf16 =
    "Erro. O arquivo de retorno come\xE7"
    "a como UTF-16, mas n\xE3o \xE9 UTF-16 bem formado: ";

}  // namespace corvella::texts
