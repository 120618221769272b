{ Compiles: the handler has the library's calling convention. }
program right_delphi;
{$MODE DELPHI}
{$IF DEFINED(MSWINDOWS) AND (DEFINED(CPU386) OR DEFINED(CPUX86))}
  {$DEFINE CORVELLA_STDCALL}
{$IFEND}
uses corvella;

procedure Show(Text: PAnsiChar; Context: Pointer);
  {$IFDEF CORVELLA_STDCALL}stdcall{$ELSE}cdecl{$ENDIF};
begin
end;

begin
  Define_Mensagens_FCI(Show, nil);
end.
