{ Pascal binding of the Corvella library, which writes the Brazilian FCI tax
  file record by record (see corvella.h for the meaning of every export).

  Works with Free Pascal and Delphi. The library is corvella.dll on Windows
  and libcorvella.so elsewhere. Calls use the C convention (cdecl), except on
  32-bit Windows, where the DLL uses stdcall.

  Text parameters are NUL-terminated 8-bit strings (Windows-1252 for the
  library's own texts); nil stands for the empty text. Pass strings as
  PAnsiChar(AnsiString(S)): on Delphi 2009 and later a plain string is
  UTF-16, and PAnsiChar(S) of it would hand over the wrong bytes. The
  library never keeps or changes them.

  Handlers: pass them typed, so that the compiler checks their calling
  convention: Define_Mensagens_FCI(Show, nil) in Delphi mode (where @Show
  would be an untyped pointer), Define_Mensagens_FCI(@Show, nil) in ObjFPC
  mode. A handler without the convention of TCorvellaMensagem then does not
  compile, instead of corrupting the stack on 32-bit Windows.

  Record writers and Inicia_FCI answer 0 or -1 (Int32); validators answer
  True or False: the C result is one byte holding 1 or 0, which is exactly
  Pascal's one-byte Boolean. }
unit corvella;

{$IFDEF FPC}
  {$MODE DELPHI}
{$ENDIF}

{$IF DEFINED(MSWINDOWS) AND (DEFINED(CPU386) OR DEFINED(CPUX86))}
  {$DEFINE CORVELLA_STDCALL}
{$IFEND}

interface

const
{$IFDEF MSWINDOWS}
  CorvellaLibrary = 'corvella.dll';
{$ELSE}
  CorvellaLibrary = 'corvella';
{$ENDIF}

type
  { Receives every message the library would show in a modal box; Context is
    the pointer given to Define_Mensagens_FCI. }
  TCorvellaMensagem = procedure(Text: PAnsiChar; Context: Pointer);
    {$IFDEF CORVELLA_STDCALL}stdcall{$ELSE}cdecl{$ENDIF};
  { Receives every entry the library writes to erro.txt: the record's code
    ('' for the notices of replaced files), what its writer returns and the
    entry's text (Windows-1252, lines joined by CR LF). }
  TCorvellaDiagnostico = procedure(Code: PAnsiChar; Result: Int32; Entry: PAnsiChar; Context: Pointer);
    {$IFDEF CORVELLA_STDCALL}stdcall{$ELSE}cdecl{$ENDIF};
  { Receives one item of a returned FCI file (Le_Retorno_FCI): the eight
    fields of its 5020 record, its FCI control number (upper case) and its
    line. The texts live only during the call. }
  TCorvellaItemRetorno = procedure(Description, Ncm, ItemCode, Gtin, Unit_, OutputValue, ImportedValue,
    Coefficient, FciNumber: PAnsiChar; Line: Int32; Context: Pointer);
    {$IFDEF CORVELLA_STDCALL}stdcall{$ELSE}cdecl{$ENDIF};

{ ---- Session ---- }
function Inicia_FCI(OutputDir, InputDir: PAnsiChar): Int32;
  {$IFDEF CORVELLA_STDCALL}stdcall{$ELSE}cdecl{$ENDIF}; external CorvellaLibrary name 'Inicia_FCI';
procedure Finaliza_FCI;
  {$IFDEF CORVELLA_STDCALL}stdcall{$ELSE}cdecl{$ENDIF}; external CorvellaLibrary name 'Finaliza_FCI';
procedure Trata_FCI(Line: PAnsiChar);
  {$IFDEF CORVELLA_STDCALL}stdcall{$ELSE}cdecl{$ENDIF}; external CorvellaLibrary name 'Trata_FCI';
function Info_Versao: Int32;
  {$IFDEF CORVELLA_STDCALL}stdcall{$ELSE}cdecl{$ENDIF}; external CorvellaLibrary name 'Info_Versao';
{ nil restores the default (a message box on Windows, a line on stderr elsewhere). }
procedure Define_Mensagens_FCI(Handler: TCorvellaMensagem; Context: Pointer);
  {$IFDEF CORVELLA_STDCALL}stdcall{$ELSE}cdecl{$ENDIF}; external CorvellaLibrary name 'Define_Mensagens_FCI';
{ nil hands the entries to no one. }
procedure Define_Diagnosticos_FCI(Handler: TCorvellaDiagnostico; Context: Pointer);
  {$IFDEF CORVELLA_STDCALL}stdcall{$ELSE}cdecl{$ENDIF}; external CorvellaLibrary name 'Define_Diagnosticos_FCI';

{ ---- After the file ---- }
{ Hands each item of a returned file to Handler; 0, or -1 when the file was
  refused (the message names the line) and Handler was not called. }
function Le_Retorno_FCI(Path: PAnsiChar; Handler: TCorvellaItemRetorno; Context: Pointer): Int32;
  {$IFDEF CORVELLA_STDCALL}stdcall{$ELSE}cdecl{$ENDIF}; external CorvellaLibrary name 'Le_Retorno_FCI';
{ The NF-e origin code of a coefficient ('38,01'): 5, 3 or 8; -1 for no number. }
function Origem_FCI(Coefficient: PAnsiChar): Int32;
  {$IFDEF CORVELLA_STDCALL}stdcall{$ELSE}cdecl{$ENDIF}; external CorvellaLibrary name 'Origem_FCI';

{ ---- Record writers: 0 written, -1 rejected or no session ---- }
function Registro0000(Cnpj, Name, LayoutVersion: PAnsiChar): Int32;
  {$IFDEF CORVELLA_STDCALL}stdcall{$ELSE}cdecl{$ENDIF}; external CorvellaLibrary name 'Registro0000';
function Registro0001(Text: PAnsiChar): Int32;
  {$IFDEF CORVELLA_STDCALL}stdcall{$ELSE}cdecl{$ENDIF}; external CorvellaLibrary name 'Registro0001';
function Registro0010(Cnpj, Name, StateRegistration, Address, Cep, Municipality, Uf: PAnsiChar): Int32;
  {$IFDEF CORVELLA_STDCALL}stdcall{$ELSE}cdecl{$ENDIF}; external CorvellaLibrary name 'Registro0010';
function Registro0990: Int32;
  {$IFDEF CORVELLA_STDCALL}stdcall{$ELSE}cdecl{$ENDIF}; external CorvellaLibrary name 'Registro0990';
function Registro5001: Int32;
  {$IFDEF CORVELLA_STDCALL}stdcall{$ELSE}cdecl{$ENDIF}; external CorvellaLibrary name 'Registro5001';
function Registro5020(Description, Ncm, ItemCode, Gtin, UnitName, OutputValue, ImportedValue,
  Coefficient: PAnsiChar): Int32;
  {$IFDEF CORVELLA_STDCALL}stdcall{$ELSE}cdecl{$ENDIF}; external CorvellaLibrary name 'Registro5020';
function Registro5990: Int32;
  {$IFDEF CORVELLA_STDCALL}stdcall{$ELSE}cdecl{$ENDIF}; external CorvellaLibrary name 'Registro5990';
function Registro9001: Int32;
  {$IFDEF CORVELLA_STDCALL}stdcall{$ELSE}cdecl{$ENDIF}; external CorvellaLibrary name 'Registro9001';
function Registro9900: Int32;
  {$IFDEF CORVELLA_STDCALL}stdcall{$ELSE}cdecl{$ENDIF}; external CorvellaLibrary name 'Registro9900';
function Registro9990: Int32;
  {$IFDEF CORVELLA_STDCALL}stdcall{$ELSE}cdecl{$ENDIF}; external CorvellaLibrary name 'Registro9990';
function Registro9999: Int32;
  {$IFDEF CORVELLA_STDCALL}stdcall{$ELSE}cdecl{$ENDIF}; external CorvellaLibrary name 'Registro9999';

{ ---- Validators: True valid, False invalid ---- }
function vCPF(Cpf: PAnsiChar): Boolean;
  {$IFDEF CORVELLA_STDCALL}stdcall{$ELSE}cdecl{$ENDIF}; external CorvellaLibrary name 'vCPF';
function vCNPJ(Cnpj: PAnsiChar): Boolean;
  {$IFDEF CORVELLA_STDCALL}stdcall{$ELSE}cdecl{$ENDIF}; external CorvellaLibrary name 'vCNPJ';
function vUF(Uf: PAnsiChar): Boolean;
  {$IFDEF CORVELLA_STDCALL}stdcall{$ELSE}cdecl{$ENDIF}; external CorvellaLibrary name 'vUF';
function vCEP(Cep: PAnsiChar): Boolean;
  {$IFDEF CORVELLA_STDCALL}stdcall{$ELSE}cdecl{$ENDIF}; external CorvellaLibrary name 'vCEP';
function vCod_Leiaute(LayoutVersion: PAnsiChar): Boolean;
  {$IFDEF CORVELLA_STDCALL}stdcall{$ELSE}cdecl{$ENDIF}; external CorvellaLibrary name 'vCod_Leiaute';
function vInd_tipo_transporte(Indicator: PAnsiChar): Boolean;
  {$IFDEF CORVELLA_STDCALL}stdcall{$ELSE}cdecl{$ENDIF}; external CorvellaLibrary name 'vInd_tipo_transporte';
function vInd_origem_processo(Indicator: PAnsiChar): Boolean;
  {$IFDEF CORVELLA_STDCALL}stdcall{$ELSE}cdecl{$ENDIF}; external CorvellaLibrary name 'vInd_origem_processo';
function vInd_origem(Indicator: PAnsiChar): Boolean;
  {$IFDEF CORVELLA_STDCALL}stdcall{$ELSE}cdecl{$ENDIF}; external CorvellaLibrary name 'vInd_origem';
function vInd_tipo_operacao(Indicator: PAnsiChar): Boolean;
  {$IFDEF CORVELLA_STDCALL}stdcall{$ELSE}cdecl{$ENDIF}; external CorvellaLibrary name 'vInd_tipo_operacao';
function vMovimento(Flag: PAnsiChar): Boolean;
  {$IFDEF CORVELLA_STDCALL}stdcall{$ELSE}cdecl{$ENDIF}; external CorvellaLibrary name 'vMovimento';
function vInscEst(StateRegistration, Uf: PAnsiChar): Boolean;
  {$IFDEF CORVELLA_STDCALL}stdcall{$ELSE}cdecl{$ENDIF}; external CorvellaLibrary name 'vInscEst';
{ The four table lookups need an open session; the argument ends in '|'. }
function vCOD_CFOP(Cfop: PAnsiChar): Boolean;
  {$IFDEF CORVELLA_STDCALL}stdcall{$ELSE}cdecl{$ENDIF}; external CorvellaLibrary name 'vCOD_CFOP';
function vCOD_NCM(Ncm: PAnsiChar): Boolean;
  {$IFDEF CORVELLA_STDCALL}stdcall{$ELSE}cdecl{$ENDIF}; external CorvellaLibrary name 'vCOD_NCM';
function vCOD_PAIS(Country: PAnsiChar): Boolean;
  {$IFDEF CORVELLA_STDCALL}stdcall{$ELSE}cdecl{$ENDIF}; external CorvellaLibrary name 'vCOD_PAIS';
function vCod_Municipio(Municipality: PAnsiChar): Boolean;
  {$IFDEF CORVELLA_STDCALL}stdcall{$ELSE}cdecl{$ENDIF}; external CorvellaLibrary name 'vCod_Municipio';

implementation

end.
