// The FCI layout as data: the fields of every record type (format, width in
// characters, log label) and the rules for the characters a field may hold.
// The library's writers and the command line share these tables, so that a
// width or a rule exists once.
#pragma once

#include <span>
#include <string_view>

namespace corvella {

// Blanks and control characters: the codes 0 to 32.
constexpr bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 32; }
// A character may stand in a text field when its code is above 31 and it is
// neither "!" nor "|" (the field separator).
constexpr bool IsAllowedChar(char c) { return static_cast<unsigned char>(c) > 31 && c != '!' && c != '|'; }
// A numeric field keeps digits and the decimal comma.
constexpr bool IsNumericChar(char c) { return (c >= '0' && c <= '9') || c == ','; }

enum class FieldFormat { Text, Numeric };

struct FieldLayout {
    FieldFormat format;
    int width;               // characters kept in the file, without the closing "|"
    std::string_view label;  // Windows-1252; padded with blanks to the record's label width
};

// The fields a host passes to each writer, in argument order; the closing
// records' fields are computed by the library.
inline constexpr FieldLayout k0000Fields[] = {
    {FieldFormat::Text, 14, "CNPJ do estabelecimento."},
    {FieldFormat::Text, 255, "Nome (Fantasia) ou Raz\xE3o Social do Contribuinte"},
    {FieldFormat::Text, 4, "Vers\xE3o de leiaute do arquivo"},
};
inline constexpr FieldLayout k0001Fields[] = {
    {FieldFormat::Text, 150, "Texto padr\xE3o em caracteres livre:"},
};
inline constexpr FieldLayout k0010Fields[] = {
    {FieldFormat::Text, 14, "CNPJ do contribuinte."},
    {FieldFormat::Text, 255, "Raz\xE3o Social do Contribuinte"},
    {FieldFormat::Text, 20, "Inscri\xE7\xE3o Estadual"},
    {FieldFormat::Text, 255, "Endere\xE7o do Estabelecimento."},
    {FieldFormat::Numeric, 8, "CEP do Estabelecimento."},
    {FieldFormat::Text, 255, "Munic\xEDpio do Estabelecimento."},
    {FieldFormat::Text, 2, "Unidade da Federa\xE7\xE3o."},
};
inline constexpr FieldLayout k5020Fields[] = {
    {FieldFormat::Text, 255, "Descri\xE7\xE3o da mercadoria:"},
    {FieldFormat::Numeric, 8,
     "C\xF3"
     "digo baseado na tabela da Nomenclatura Comum do MERCOSUL:"},
    {FieldFormat::Text, 50,
     "C\xF3"
     "digo interno que identifica a mercadoria no estabelecimento:"},
    {FieldFormat::Numeric, 14,
     "C\xF3"
     "digo Global Trade Item Number, se houver:"},
    {FieldFormat::Text, 6,
     "Unidade a que se refere o valor de sa\xED"
     "da da mercadoria:"},
    {FieldFormat::Numeric, 15,
     "Valor de sa\xED"
     "da(comercializa\xE7\xE3o) da mercadoria:"},
    {FieldFormat::Numeric, 15, "Valor da parcela importada do exterior"},
    {FieldFormat::Numeric, 6,
     "Coeficiente (percentual) do conte\xFA"
     "do de importa\xE7\xE3o informado pelo contribuinte"},
};
inline constexpr FieldLayout k0990Fields[] = {
    {FieldFormat::Numeric, 2, "Quantidade total de linhas do Bloco 0: "}};
inline constexpr FieldLayout k5990Fields[] = {
    {FieldFormat::Numeric, 6, "Quantidade total de linhas do Bloco 5: "}};
inline constexpr FieldLayout k9990Fields[] = {
    {FieldFormat::Numeric, 255, "Quantidade total de linhas do Bloco 9:"}};
inline constexpr FieldLayout k9999Fields[] = {
    {FieldFormat::Numeric, 255, "Quantidade total de linhas do arquivo digital:"}};

// The two fields of each line of the register of record types.
inline constexpr FieldLayout k9900Code{FieldFormat::Text, 4,
                                       "Registro que ser\xE1 totalizado no pr\xF3ximo campo:"};
inline constexpr FieldLayout k9900Count{FieldFormat::Numeric, 255,
                                        "Total de registros do tipo informado no campo anterior:"};

struct RecordFields {
    std::string_view code;
    std::span<const FieldLayout> fields;  // empty for records without host fields
};

// Every record type of the layout, in file order, with the fields its writer
// takes from the host.
inline constexpr RecordFields kRecordFields[] = {
    {"0000", k0000Fields}, {"0001", k0001Fields}, {"0010", k0010Fields}, {"0990", {}},
    {"5001", {}},          {"5020", k5020Fields}, {"5990", {}},          {"9001", {}},
    {"9900", {}},          {"9990", {}},          {"9999", {}},
};

}  // namespace corvella
