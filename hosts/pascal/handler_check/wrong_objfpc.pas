{ Must not compile: a handler without the library's calling convention,
  passed with @ as ObjFPC mode checks it. }
program wrong_objfpc;
{$MODE OBJFPC}
uses corvella;

procedure Show(Text: PAnsiChar; Context: Pointer);
begin
end;

begin
  Define_Mensagens_FCI(@Show, nil);
end.
