{ Drives the library through the Pascal binding the way a Pascal program
  would: a complete FCI file with two items (empty texts passed as nil), then
  a second session with a rejected record, and compares FCI.txt, erro.txt and
  log.txt byte for byte.

  Usage: corvella_test WORK_DIR DECIMAL_SEPARATOR
  WORK_DIR receives in/ (reference files) and out/ (output files); the
  separator is the one the environment's regional settings give. }
program corvella_test;

{$MODE OBJFPC}{$H+}

{$IF DEFINED(MSWINDOWS) AND (DEFINED(CPU386) OR DEFINED(CPUX86))}
  {$DEFINE CORVELLA_STDCALL}
{$IFEND}

uses
  SysUtils, Classes, corvella;

const
  Cnpj = '58297038000239';
  Company = 'Corvella Teste Ltda';
  Rule = '-----------------------------------------------------';
  GuardMessage = '-0   Fun'#$E7#$E3'o Inicia_FCI n'#$E3'o foi chamada antes de chamar uma fun'#$E7#$E3'o de registro';

var
  Passed: Integer = 0;
  Failed: Integer = 0;
  InputDir, OutputDir: AnsiString;
  Separator: AnsiChar;
  Messages: TStringList;

procedure Check(Ok: Boolean; const What: AnsiString);
begin
  if Ok then
    Inc(Passed)
  else
  begin
    Inc(Failed);
    WriteLn('FAIL: ', What);
  end;
end;

{ Control characters and 8-bit letters as <hex>, for failure reports. }
function Visible(const Text: AnsiString): AnsiString;
var
  I: Integer;
begin
  Result := '';
  for I := 1 to Length(Text) do
    if (Text[I] < ' ') or (Text[I] > '~') then
      Result := Result + '<' + IntToHex(Ord(Text[I]), 2) + '>'
    else
      Result := Result + Text[I];
end;

procedure CheckText(const Actual, Expected, What: AnsiString);
var
  At: Integer;
begin
  if Actual = Expected then
  begin
    Check(True, What);
    Exit;
  end;
  At := 1;
  while (At <= Length(Actual)) and (At <= Length(Expected)) and (Actual[At] = Expected[At]) do
    Inc(At);
  Check(False, What + ' differs at byte ' + IntToStr(At) + LineEnding + '  expected: ' +
    Visible(Copy(Expected, At, 80)) + LineEnding + '  actual:   ' + Visible(Copy(Actual, At, 80)));
end;

{ Output files are 8-bit text in CR LF lines. }
function CrLf(const Lines: array of AnsiString): AnsiString;
var
  I: Integer;
begin
  Result := '';
  for I := Low(Lines) to High(Lines) do
    Result := Result + Lines[I] + #13#10;
end;

function ReadBytes(const Path: AnsiString): AnsiString;
var
  Stream: TFileStream;
begin
  Result := '';
  if not FileExists(Path) then
    Exit;
  Stream := TFileStream.Create(Path, fmOpenRead or fmShareDenyNone);
  try
    SetLength(Result, Stream.Size);
    if Stream.Size > 0 then
      Stream.ReadBuffer(Result[1], Stream.Size);
  finally
    Stream.Free;
  end;
end;

procedure WriteBytes(const Path, Contents: AnsiString);
var
  Stream: TFileStream;
begin
  Stream := TFileStream.Create(Path, fmCreate);
  try
    if Length(Contents) > 0 then
      Stream.WriteBuffer(Contents[1], Length(Contents));
  finally
    Stream.Free;
  end;
end;

procedure CollectMessage(Text: PAnsiChar; Context: Pointer);
  {$IFDEF CORVELLA_STDCALL}stdcall{$ELSE}cdecl{$ENDIF};
begin
  TStringList(Context).Add(AnsiString(Text));
end;

{ Keeps "code result" of every entry the library hands over. }
procedure CollectDiagnostic(Code: PAnsiChar; Result: Int32; Entry: PAnsiChar; Context: Pointer);
  {$IFDEF CORVELLA_STDCALL}stdcall{$ELSE}cdecl{$ENDIF};
begin
  TStringList(Context).Add(AnsiString(Code) + ' ' + IntToStr(Result));
end;

{ Keeps "code number line" of every item of a returned file. }
procedure CollectReturnedItem(Description, Ncm, ItemCode, Gtin, Unit_, OutputValue, ImportedValue,
  Coefficient, FciNumber: PAnsiChar; Line: Int32; Context: Pointer);
  {$IFDEF CORVELLA_STDCALL}stdcall{$ELSE}cdecl{$ENDIF};
begin
  TStringList(Context).Add(AnsiString(ItemCode) + ' ' + AnsiString(FciNumber) + ' ' + IntToStr(Line));
end;

procedure PrepareDirectories(const WorkDir: AnsiString);
begin
  InputDir := WorkDir + '/in';
  OutputDir := WorkDir + '/out';
  ForceDirectories(InputDir);
  ForceDirectories(OutputDir);
  DeleteFile(OutputDir + '/FCI.txt');
  DeleteFile(OutputDir + '/erro.txt');
  DeleteFile(OutputDir + '/log.txt');
  WriteBytes(InputDir + '/cfop.res', CrLf(['CODIGO;DESCRICAO', '5101;Venda']));
  WriteBytes(InputDir + '/municipio.res', CrLf(['CODIGO;MUNICIPIO;UF', '2927408;Salvador;BA']));
  WriteBytes(InputDir + '/ncm.res', CrLf(['CODIGO;DESCRICAO', '84073490;Motores', '85181020;Microfones']));
  WriteBytes(InputDir + '/pais.res', CrLf(['CODIGO;DESCRICAO', '1058;BRASIL']));
end;

function Percent(const Whole: AnsiString): AnsiString;
begin
  Result := Whole + Separator + '00%';
end;

function LogRow(const Code: AnsiString; Ok, Obs, Errors: Integer; const Share: AnsiString): AnsiString;
begin
  Result := 'Registro ' + Code + #9 + IntToStr(Ok) + #9 + IntToStr(Obs) + #9 + IntToStr(Errors) + #9 +
    Share + #9 + IntToStr(Ok + Errors);
end;

const
  LogTitle = 'Estast'#$ED'sticas dos Registros:';
  LogHeader = 'REGISTROS'#9'OK'#9'OBS'#9'ERROS'#9'%ERRO'#9'TOTAL';

{ One-byte results come back as exactly True (1) or False (0). }
procedure CheckValidators;
begin
  Check(SizeOf(Boolean) = 1, 'Boolean is one byte, like the C result');
  Check(vCNPJ(Cnpj) and (Ord(vCNPJ(Cnpj)) = 1), 'vCNPJ accepts a valid CNPJ as True (1)');
  Check(not vCNPJ('58297038000238') and (Ord(vCNPJ('58297038000238')) = 0), 'vCNPJ rejects a wrong check digit');
  Check(vCNPJ(nil), 'vCNPJ takes nil as the empty text, which is valid');
  Check(vCPF('52998224725') and not vCPF('52998224724'), 'vCPF checks the digits');
  Check(vUF('ba') and not vUF('ZZ'), 'vUF knows the states');
  Check(vCEP('41720050') and not vCEP('4172005'), 'vCEP wants eight digits');
  Check(Info_Versao = 307, 'Info_Versao is 307');
end;

procedure RunCompleteFile;
var
  Rejected: Integer;
begin
  Check(Inicia_FCI(PAnsiChar(OutputDir), PAnsiChar(InputDir)) = 0, 'Inicia_FCI opens the session');
  Check(vCOD_NCM('84073490|') and not vCOD_NCM('84073499|'), 'vCOD_NCM looks codes up in ncm.res');
  Rejected := 0;
  if Registro0000(Cnpj, Company, '1.0') <> 0 then Inc(Rejected);
  if Registro0001('Texto padrao') <> 0 then Inc(Rejected);
  if Registro0010(Cnpj, Company, 'ISENTO', 'Rua A, 10', '41720-050', 'Salvador', 'BA') <> 0 then Inc(Rejected);
  if Registro0990 <> 0 then Inc(Rejected);
  if Registro5001 <> 0 then Inc(Rejected);
  if Registro5020('Motor de pist'#$E3'o', '8407.34.90', 'MOT-001', nil, 'UN', '9.123,45', '4567,89',
    '50,07') <> 0 then Inc(Rejected);
  if Registro5020('Microfone', '85181020', 'MIC-7', nil, 'PC', '120,00', nil, nil) <> 0 then Inc(Rejected);
  if Registro5990 <> 0 then Inc(Rejected);
  if Registro9001 <> 0 then Inc(Rejected);
  if Registro9900 <> 0 then Inc(Rejected);
  if Registro9990 <> 0 then Inc(Rejected);
  if Registro9999 <> 0 then Inc(Rejected);
  Finaliza_FCI;
  Check(Rejected = 0, 'every record of the complete file is accepted');

  CheckText(ReadBytes(OutputDir + '/FCI.txt'), CrLf([
    '|0000|' + Cnpj + '|' + Company + '|1.0|',
    '|0001|Texto padrao|',
    '|0010|' + Cnpj + '|' + Company + '|ISENTO|Rua A, 10|41720050|Salvador|BA|',
    '|0990|4|',
    '|5001|',
    '|5020|Motor de pist'#$E3'o|84073490|MOT-001||UN|9123,45|4567,89|50,07|',
    '|5020|Microfone|85181020|MIC-7||PC|120,00|||',
    '|5990|4|',
    '|9001|',
    '|9900|0000|1|', '|9900|0001|1|', '|9900|0010|1|', '|9900|0990|1|',
    '|9900|5001|1|', '|9900|5020|2|', '|9900|5990|1|', '|9900|9001|1|',
    '|9900|9900|11|', '|9900|9990|1|', '|9900|9999|1|',
    '|9990|14|',
    '|9999|22|']), 'FCI.txt of the complete file');
  Check(not FileExists(OutputDir + '/erro.txt'), 'no erro.txt when every record is accepted cleanly');
  CheckText(ReadBytes(OutputDir + '/log.txt'), CrLf([LogTitle, '', LogHeader, Rule,
    LogRow('0000', 1, 0, 0, Percent('0')), LogRow('0001', 1, 0, 0, Percent('0')),
    LogRow('0010', 1, 0, 0, Percent('0')), LogRow('0990', 1, 0, 0, Percent('0')),
    LogRow('5001', 1, 0, 0, Percent('0')), LogRow('5020', 2, 0, 0, Percent('0')),
    LogRow('5990', 1, 0, 0, Percent('0')), LogRow('9001', 1, 0, 0, Percent('0')),
    LogRow('9900', 10, 0, 0, Percent('0')), LogRow('9990', 1, 0, 0, Percent('0')),
    LogRow('9999', 1, 0, 0, Percent('0')),
    Rule,
    'Total'#9#9'21'#9'0'#9'0'#9 + Percent('0') + #9'21']), 'log.txt of the complete file');
end;

{ The labels of record 0010 are padded to 38 characters. }
function FieldLog(const LogLabel, Received, Written: AnsiString): AnsiString;
begin
  Result := #9 + LogLabel + StringOfChar(' ', 38 - Length(LogLabel)) + #9 + Received + ' -> ' + Written;
end;

procedure RunRejectedRecord;
var
  Diagnostics: TStringList;
begin
  Diagnostics := TStringList.Create;
  Define_Diagnosticos_FCI(@CollectDiagnostic, Diagnostics);
  Check(Inicia_FCI(PAnsiChar(OutputDir), PAnsiChar(InputDir)) = 0, 'a second session opens');
  Check(Registro0010(Cnpj, Company, 'ISENTO', 'Rua A, 10', '41720-050', 'Salvador', 'ZZ') = -1,
    'Registro0010 with UF ZZ is rejected');
  Finaliza_FCI;
  Define_Diagnosticos_FCI(nil, nil);
  Check((Diagnostics.Count = 2) and (Diagnostics[0] = ' 0') and (Diagnostics[1] = '0010 -1'),
    'the diagnostics handler gets the start notices and the rejected record');
  Diagnostics.Free;
  Check(not FileExists(OutputDir + '/FCI.txt'), 'no FCI.txt when nothing was accepted');
  CheckText(ReadBytes(OutputDir + '/erro.txt'), CrLf([
    '', '', #9'Observa'#$E7#$E3'o do Registro:',
    #9'  '#9'O arquivo de FCI previamente existente foi substitu'#$ED'do pelo novo arquivo gerado.',
    #9'  '#9'O arquivo de LOG previamente existente foi substitu'#$ED'do pelo novo arquivo gerado.',
    '',
    'REGISTRO 0010',
    FieldLog('CNPJ do contribuinte.', Cnpj, Cnpj + '|'),
    FieldLog('Raz'#$E3'o Social do Contribuinte', Company, Company + '|'),
    FieldLog('Inscri'#$E7#$E3'o Estadual', 'ISENTO', 'ISENTO|'),
    FieldLog('Endere'#$E7'o do Estabelecimento.', 'Rua A, 10', 'Rua A, 10|'),
    FieldLog('CEP do Estabelecimento.', '41720-050', '41720050|'),
    FieldLog('Munic'#$ED'pio do Estabelecimento.', 'Salvador', 'Salvador|'),
    FieldLog('Unidade da Federa'#$E7#$E3'o.', 'ZZ', 'ZZ|'),
    '',
    #9'Erro(s) do Registro:',
    #9'  -7   Unidade da Federa'#$E7#$E3'o Inv'#$E1'lida : ZZ|']),
    'erro.txt with the replaced files and the rejected record');
  CheckText(ReadBytes(OutputDir + '/log.txt'), CrLf([LogTitle, '', LogHeader, Rule,
    LogRow('0010', 0, 0, 1, Percent('100')), Rule,
    'Total'#9#9'0'#9'0'#9'1'#9 + Percent('100') + #9'1']), 'log.txt of the second session');
end;

procedure CheckReturnedFile;
var
  Items: TStringList;
  Path: AnsiString;
begin
  Items := TStringList.Create;
  Path := ParamStr(1) + '/retorno.txt';
  WriteBytes(Path, CrLf(['|0000|58297038000239|Corvella Teste Ltda|1.0|',
    '|5020|Motor|84073490|MOT-1||UN|100,00|50,00|50,00|b01f70af-10bf-4b1f-848c-65ff57f616fe|']));
  Check(Le_Retorno_FCI(PAnsiChar(Path), @CollectReturnedItem, Items) = 0, 'Le_Retorno_FCI reads the file');
  Check((Items.Count = 1) and (Items[0] = 'MOT-1 B01F70AF-10BF-4B1F-848C-65FF57F616FE 2'),
    'the item with its number, upper case, and its line');
  Check((Origem_FCI('40,00') = 5) and (Origem_FCI('40,01') = 3) and (Origem_FCI('70,01') = 8) and
    (Origem_FCI('x') = -1), 'Origem_FCI gives the band''s origin code');
  Items.Free;
end;

procedure CheckSessionGuard;
begin
  Check(Messages.Count = 0, 'the sessions showed no message');
  Messages.Clear;
  Check(Registro0001('x') = -1, 'a writer without a session answers -1');
  Check((Messages.Count = 1) and (Messages[0] = GuardMessage),
    'the session guard''s message reaches the handler');
end;

begin
  if ParamCount <> 2 then
  begin
    WriteLn('usage: corvella_test WORK_DIR DECIMAL_SEPARATOR');
    Halt(2);
  end;
  Separator := ParamStr(2)[1];
  Messages := TStringList.Create;
  Define_Mensagens_FCI(@CollectMessage, Messages);
  PrepareDirectories(ParamStr(1));
  CheckValidators;
  RunCompleteFile;
  RunRejectedRecord;
  CheckReturnedFile;
  CheckSessionGuard;
  Define_Mensagens_FCI(nil, nil);
  Messages.Free;
  WriteLn('corvella_test (Pascal): ', Passed, ' passed, ', Failed, ' failed');
  if Failed > 0 then
    Halt(1);
end.
