// The handlers of the demo window. Every field value handed to the library
// is converted to Windows-1252 at the call, the two folders to the file
// system's encoding (FormFace::FieldAsPath); every text the library hands
// back is decoded from Windows-1252 (library_messages.cpp).
#include "form_handlers.h"

#include <array>

#include "program_paths.h"
#include "windows1252.h"

namespace demo {

namespace {

// The sample values that several buttons share.
constexpr const char* SampleCnpj = "58297038000239";
constexpr const char* SampleIe = "0761524900183";
// Used by both the UF validator and Registro0010, so a change here alters both calls.
constexpr const char* SampleUf = "DF";
// Goes to Registro0010; the CEP validator passes its own literal, 41720020.
constexpr const char* SampleCep = "41720050";
constexpr const char* SampleCfop = "5301";

// The Windows-1252 bytes of a UTF-8 text; as a temporary it lives until
// the end of the call that receives its c_str().
std::string Ansi(const char* utf8) { return Utf8ToWindows1252(utf8); }

// What a validator button calls, and the box it shows: its caption and the
// text for each answer (the leading blanks of some texts are theirs).
struct Validator {
    ControlId button;
    // A plain function pointer, which the lambdas in the table convert to only because they
    // capture nothing. Everything a call needs must therefore come from the library argument or
    // from constants.
    std::uint8_t (*call)(const LibraryFunctions&);
    const char* caption;
    const char* whenValid;
    const char* whenInvalid;
};

using L = const LibraryFunctions&;

// clang-format off
const std::array<Validator, 15> kValidators{{
    {ControlId::Button44, [](L l) { return l.vCEP(Ansi("41720020").c_str()); },
     "Verifica_CEP", "Integridade de CEP Válido", "Integridade de CEP Inválido"},
    {ControlId::Button37, [](L l) { return l.vUF(Ansi(SampleUf).c_str()); },
     "Verifica_UF", "Integridade de UF Válido", "Integridade de UF Inválido"},
    {ControlId::Button39, [](L l) { return l.vCPF(Ansi("71538492628").c_str()); },
     "Verifica_CPF", "Integridade de CPF Válido", "Integridade de CPF Inválido"},
    {ControlId::Button38, [](L l) { return l.vCNPJ(Ansi(SampleCnpj).c_str()); },
     "Verifica_CNPJ", "Integridade de CNPJ Válido", "Integridade de CNPJ Inválido"},
    {ControlId::Button36, [](L l) { return l.vInscEst(Ansi("").c_str(), Ansi("").c_str()); },
     "Verifica_InscEst", "Integridade de Insc.Est. Válido", "Integridade de Insc.Est. Inválido"},
    {ControlId::Button51, [](L l) { return l.vInd_tipo_operacao(Ansi("01").c_str()); },
     "vInd_tipo_operacao", "Indicador do tipo de operação Válido", "Indicador do tipo de operação Inválido"},
    {ControlId::Button86, [](L l) { return l.vMovimento(Ansi("01").c_str()); },
     "Verifica_Movimento", " Valor Para o Movimento Válido", " Valor Para o Movimento Inválido"},
    {ControlId::Button53, [](L l) { return l.vCod_Municipio(Ansi("11002050").c_str()); },
     "Verifica_Codigo_Municipio", " Código do Município Válido", " Código do Município Inválido"},
    {ControlId::Button89, [](L l) { return l.vInd_origem(Ansi("02").c_str()); },
     "vInd_origem", "Indicador de origem Válido", "Indicador de origem Inválido"},
    {ControlId::Button102, [](L l) { return l.vCOD_CFOP(Ansi(SampleCfop).c_str()); },
     "Verifica_CFOP", "Numero de CFOP Válido", "Numero de CFOP Inválido"},
    {ControlId::Button29, [](L l) { return l.vCod_Leiaute(Ansi("001").c_str()); },
     "vCod_Leiaute", "Codigo do Laiaute Válido", "Codigo do Laiaute Inválido"},
    {ControlId::Button43, [](L l) { return l.vInd_tipo_transporte(Ansi("05").c_str()); },
     "vInd_tipo_transporte", "Indicador do tipo de transporte Válido", "Indicador do tipo de transporte inválido"},
    {ControlId::Button45, [](L l) { return l.vInd_origem_processo(Ansi("06").c_str()); },
     "vInd_origem_processo", "Indicador da origem do processo Válido", "Indicador da origem do processo inválido"},
    {ControlId::Button207, [](L l) { return l.vCOD_NCM(Ansi("010111000").c_str()); },
     "Verifica_Codigo_NCM", " Código do NCM Válido", " Código do NCM Inválido"},
    {ControlId::Button208, [](L l) { return l.vCOD_PAIS(Ansi("1058").c_str()); },
     "vCOD_PAIS", " Código do país do participante Válido", " Código do país do participante Inválido"},
}};
// clang-format on

const Validator* ValidatorOf(ControlId button) {
    // The pointer returned leads into the static table, so it stays valid. Null means that the
    // control is not a validator, which Clicked uses to tell whether a click is handled at all.
    for (const Validator& validator : kValidators) {
        if (validator.button == button) return &validator;
    }
    return nullptr;
}

// Ties a control to a member function. Two controls may share a handler, as Button7 and Button95
// do, but only the first row for a control is ever used.
struct ClickHandler {
    ControlId control;
    void (FormHandlers::*handler)();
};

// clang-format off
constexpr std::array<ClickHandler, 17> kClickHandlers{{
    {ControlId::BitBtn1, &FormHandlers::BitBtn1Click},
    {ControlId::BitBtn2, &FormHandlers::BitBtn2Click},
    {ControlId::Button7, &FormHandlers::Button7Click},
    {ControlId::Button95, &FormHandlers::Button7Click},
    {ControlId::Button21, &FormHandlers::Button21Click},
    {ControlId::Button1, &FormHandlers::Button1Click},
    {ControlId::Button15, &FormHandlers::Button15Click},
    {ControlId::Button23, &FormHandlers::Button23Click},
    {ControlId::Button59, &FormHandlers::Button59Click},
    {ControlId::Button185, &FormHandlers::Button185Click},
    {ControlId::Button65, &FormHandlers::Button65Click},
    {ControlId::Button179, &FormHandlers::Button179Click},
    {ControlId::Button180, &FormHandlers::Button180Click},
    {ControlId::Button181, &FormHandlers::Button181Click},
    {ControlId::Button182, &FormHandlers::Button182Click},
    {ControlId::Button54, &FormHandlers::Button54Click},
    {ControlId::Sequencia0000000504500460046509901, &FormHandlers::Sequencia0000000504500460046509901Click},
}};
// clang-format on

}  // namespace

// Looks for a handler of the control's own first, then for a validator row. The result tells the
// caller whether the click meant anything: a label or a tab page is in neither table and gives
// false.
bool FormHandlers::Clicked(ControlId control) {
    for (const ClickHandler& entry : kClickHandlers) {
        if (entry.control == control) {
            (this->*entry.handler)();
            return true;
        }
    }
    // Checked here because ValidatorClick returns nothing and would silently ignore an unknown
    // control, leaving no way to report false.
    if (ValidatorOf(control) == nullptr) return false;
    ValidatorClick(control);
    return true;
}

// Edit1 is the output folder and Edit2 the input folder, and both starting values are derived from
// the program's path. Running this again overwrites whatever the user has put in the fields.
void FormHandlers::FormShow() {
    const std::string programPath = face_.ProgramPath();
    face_.SetFieldText(ControlId::Edit1, DriveRootOf(programPath));
    face_.SetFieldText(ControlId::Edit2, DirectoryOf(programPath));
}

void FormHandlers::BitBtn1Click() { BrowseInto(ControlId::Edit1); }

void FormHandlers::BitBtn2Click() { BrowseInto(ControlId::Edit2); }

// Shared by both browse buttons; the field argument decides which folder is replaced. The dialog
// starts from the program's directory each time, not from the folder the field currently holds.
void FormHandlers::BrowseInto(ControlId field) {
    // The program's directory with its trailing separator.
    const std::string programPath = face_.ProgramPath();
    const std::string folder = DirectoryOf(programPath);
    // No value, or an empty one, leaves the field as it was.
    const std::optional<std::string> chosen = face_.ChooseFile(WithTrailingSeparator(folder));
    // The fields hold folders: a file chosen in the dialog names its folder
    // (the file itself would make the next session fail as "inexistente").
    if (chosen && !chosen->empty()) face_.SetFieldText(field, DirectoryOf(*chosen));
}

void FormHandlers::Button7Click() { face_.Close(); }

// Turns a record call's return value into a message: 0 stays silent, -1 names the failed record
// and the output folder, and any other value is reported as unknown. The sender must have an entry
// in the control table, because Describe aborts otherwise.
void FormHandlers::Trata_FCI_Int(ControlId sender, std::int32_t result) {
    if (result == 0) return;
    if (result == -1) {
        // With Button21 as sender the message begins "Erro na chamada do Registro 0000". The
        // caption is inserted unchanged, so an accelerator's "&" in it would show up in the
        // message.
        face_.ShowPlainMessage("Erro na chamada do " + std::string(Describe(sender).text) +
                               ", verifique o erro em " + face_.FieldText(ControlId::Edit1));
        return;
    }
    face_.ShowPlainMessage("Retorno desconhecido");
}

// The first step of a file: Inicia_FCI receives the output folder, then the input folder, before
// Registro0000 is called. Both are read from the fields at this moment, so later edits to Edit1 or
// Edit2 do not reach the library until this button is clicked again.
void FormHandlers::Button21Click() {
    if (library_.Inicia_FCI(face_.FieldAsPath(ControlId::Edit1).c_str(),
                            face_.FieldAsPath(ControlId::Edit2).c_str()) == -1) {
        face_.ShowCaptionedBox("Atenção", "Erro durante chamada da função Inicia_FCI.", BoxIcon::Error);
    }
    Trata_FCI_Int(ControlId::Button21,
                  library_.Registro0000(Ansi(SampleCnpj).c_str(), Ansi("Nome do contribuinte").c_str(),
                                        Ansi("1.0").c_str()));
}

// The accented letters in the sample all exist in Windows-1252, so each two-byte UTF-8 sequence
// becomes a single byte on the way to the library.
void FormHandlers::Button1Click() {
    Trata_FCI_Int(ControlId::Button1,
                  library_.Registro0001(Ansi("Texto em caracteres UTF-8: (dígrafo BR)'ção',(dígrafo "
                                             "espanhol-enhe)'ñ',(trema)'Ü',(ordinais)'ªº',(ligamento "
                                             "s+z alemão)'ß'.")
                                            .c_str()));
}

void FormHandlers::Button15Click() {
    // The converted strings are temporaries that last until the whole call expression ends,
    // Trata_FCI_Int included. Storing one of their c_str() pointers in a variable beforehand would
    // leave it dangling.
    Trata_FCI_Int(
        ControlId::Button15,
        library_.Registro0010(Ansi(SampleCnpj).c_str(), Ansi("NOME RAZAO SOCIAL").c_str(),
                              Ansi(SampleIe).c_str(), Ansi("Endereço").c_str(), Ansi(SampleCep).c_str(),
                              Ansi("São João").c_str(), Ansi(SampleUf).c_str()));
}

// Records without field values have nothing to convert. The handler passes its own button along so
// that an error message names the right record.
void FormHandlers::Button23Click() { Trata_FCI_Int(ControlId::Button23, library_.Registro0990()); }

void FormHandlers::Button59Click() { Trata_FCI_Int(ControlId::Button59, library_.Registro5001()); }

// Quantities and codes travel as text, not as numbers: the leading zero of "07123456789012" is
// kept, and amounts such as "9123,45" carry a decimal comma.
void FormHandlers::Button185Click() {
    Trata_FCI_Int(ControlId::Button185,
                  library_.Registro5020(Ansi("Nome da mercadoria").c_str(), Ansi("84073490").c_str(),
                                        Ansi("12j8ai.5d0-ao4p").c_str(), Ansi("07123456789012").c_str(),
                                        Ansi("unid").c_str(), Ansi("9123,45").c_str(),
                                        Ansi("4567,89").c_str(), Ansi("50,07").c_str()));
}

void FormHandlers::Button65Click() { Trata_FCI_Int(ControlId::Button65, library_.Registro5990()); }

void FormHandlers::Button179Click() { Trata_FCI_Int(ControlId::Button179, library_.Registro9001()); }

void FormHandlers::Button180Click() { Trata_FCI_Int(ControlId::Button180, library_.Registro9900()); }

void FormHandlers::Button181Click() { Trata_FCI_Int(ControlId::Button181, library_.Registro9990()); }

// The counterpart of Button21Click. Finaliza_FCI runs whatever Registro9999 returned, because
// Trata_FCI_Int only shows messages and does not stop its caller. The user is pointed to the
// output folder after that call has returned.
void FormHandlers::Button182Click() {
    Trata_FCI_Int(ControlId::Button182, library_.Registro9999());
    library_.Finaliza_FCI();
    face_.ShowPlainMessage("Verifique os arquivo de saída em " + face_.FieldText(ControlId::Edit1));
}

void FormHandlers::ValidatorClick(ControlId button) {
    const Validator* validator = ValidatorOf(button);
    if (validator == nullptr) return;
    // Any value other than 0 counts as valid. For Button44 a return of 1 shows "Integridade de CEP
    // Válido" in a box titled "Verifica_CEP", and 0 shows the text for an invalid one.
    const bool valid = validator->call(library_) != 0;
    face_.ShowCaptionedBox(validator->caption, valid ? validator->whenValid : validator->whenInvalid,
                           BoxIcon::None);
}

// Info_Versao returns a number that is the answer itself, not a status, so it is shown directly
// and does not go through Trata_FCI_Int.
void FormHandlers::Button54Click() { face_.ShowPlainMessage(std::to_string(library_.Info_Versao())); }

// Runs the eleven record buttons from Button21 to Button182. The loop looks at no result, so an
// error message for one record does not keep the following ones from being clicked.
void FormHandlers::Sequencia0000000504500460046509901Click() {
    // Clicked as the user would click them, so each handler runs with its
    // own button, and every message box holds the sequence until closed.
    for (const ControlId button : SequenceButtons()) face_.Click(button);
}

}  // namespace demo
