// The FCI layout as data: every record type with its facts (block, log
// header, fields, once-per-file rule, whether the file needs it, whether the
// library computes it) and the rules for the characters a field may hold.
//
// The one source of these facts: the library's writers and counters, the
// command line's writer dispatch and its replay rules all derive from it.
// Internal to this project (the library and its own programs), not part of
// the public interface.
#pragma once

#include <cstddef>
#include <optional>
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
    FieldFormat Format;
    int Width;               // characters kept in the file, without the closing "|"
    std::string_view Label;  // Windows-1252; padded with blanks to the record's label width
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
inline constexpr FieldLayout k9900Fields[] = {
    {FieldFormat::Text, 4, "Registro que ser\xE1 totalizado no pr\xF3ximo campo:"},
    {FieldFormat::Numeric, 255, "Total de registros do tipo informado no campo anterior:"},
};

// How many records of a type one file may hold.
enum class OccurrenceRule {
    Any,       // "V": any number
    One,       // "1": a second accepted record is refused
    OneNoted,  // "1": a second record is written with a note
};

// The facts of one record type. Members are named as the session's data
// are (Code, OkCount, ...): the layout's own names.
struct RecordType {
    std::string_view Code;
    std::string_view LogHeader;  // first line of the record's log; empty for none
    std::size_t LabelWidth;      // log labels are padded with blanks to this width
    // The record's fields in order: given by the host in the writer's
    // arguments, or computed by the library (Computed below).
    std::span<const FieldLayout> Fields;
    OccurrenceRule Occurrence;
    bool Mandatory;  // the file needs at least one
    bool Computed;   // the library computes the values: the writer takes none

    constexpr char Block() const { return Code.front(); }
    // The fields a host passes to the writer.
    constexpr std::span<const FieldLayout> HostFields() const {
        return Computed ? std::span<const FieldLayout>{} : Fields;
    }
};

// Every record type of the layout, in file order.
inline constexpr RecordType kRecordTypes[] = {
    {"0000", "REGISTRO 0000 LFPD", 50, k0000Fields, OccurrenceRule::One, true, false},
    {"0001", "REGISTRO 0001", 37, k0001Fields, OccurrenceRule::One, true, false},
    {"0010", "REGISTRO 0010", 38, k0010Fields, OccurrenceRule::One, false, false},
    {"0990", "REGISTRO 0990", 39, k0990Fields, OccurrenceRule::One, true, true},
    {"5001", " REGISTRO 5001", 0, {}, OccurrenceRule::One, true, false},
    {"5020", " REGISTRO 5020", 80, k5020Fields, OccurrenceRule::Any, false, false},
    {"5990", "REGISTRO 5990", 39, k5990Fields, OccurrenceRule::One, true, true},
    {"9001", " REGISTRO 9001", 0, {}, OccurrenceRule::One, true, false},
    {"9900", " REGISTRO 9900", 57, k9900Fields, OccurrenceRule::Any, false, true},
    {"9990", " REGISTRO 9990", 38, k9990Fields, OccurrenceRule::One, true, true},
    {"9999", "", 46, k9999Fields, OccurrenceRule::OneNoted, true, true},
};
inline constexpr std::size_t kRecordTypeCount = std::size(kRecordTypes);

// The position of code in kRecordTypes; nothing for a code the layout lacks.
constexpr std::optional<std::size_t> RecordTypeIndex(std::string_view code) {
    for (std::size_t i = 0; i < kRecordTypeCount; ++i) {
        if (kRecordTypes[i].Code == code) return i;
    }
    return std::nullopt;
}

// The position of a code known to be in the layout, for tables built at
// compile time (a code it lacks does not compile).
consteval std::size_t RecordTypeAt(std::string_view code) { return RecordTypeIndex(code).value(); }

// The lines record 9900, the register of record types, writes in one call:
// one for each other type already in the file, then its own and those of
// 9990 and 9999, still to come.
constexpr std::size_t RegisterLineCount(std::size_t other_types_in_file) { return other_types_in_file + 3; }

// The number a record type has in the library's notes on missing records
// ("-6 Registro5001 obrigat\xF3rio"): its position counted from two.
constexpr std::size_t NoteNumber(std::size_t index) { return index + 2; }

}  // namespace corvella
