{ Must not compile: a handler without the library's calling convention,
  passed in the typed form that Delphi mode checks. }
program wrong_delphi;
{$MODE DELPHI}
uses corvella;

procedure Show(Text: PAnsiChar; Context: Pointer);
begin
end;

begin
  Define_Mensagens_FCI(Show, nil);
end.
