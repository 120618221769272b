Attribute VB_Name = "Corvella"
' VB6 / VBA declarations of corvella.dll, which writes the Brazilian FCI tax
' file record by record (see corvella.h for what each export does).
'
' - The 32-bit corvella.dll uses __stdcall, which is what Declare expects.
'   64-bit VBA (Office x64) needs PtrSafe: the #If VBA7 branch declares it.
' - ByVal ... As String passes an ANSI string (the system code page, which
'   is Windows-1252 on Brazilian Windows), as the library expects.
' - Writers and Inicia_FCI answer a Long: 0 written, -1 rejected.
' - Validators answer ONE byte (1 valid, 0 invalid): declared As Byte. VB's
'   Boolean is two bytes and would read garbage in the upper byte.
' - Messages: without a handler the library shows a task-modal message box.
'   Define_Mensagens_FCI needs AddressOf of a procedure in a .bas module:
'   Sub Mostra(ByVal texto As Long, ByVal contexto As Long).

Option Explicit

#If VBA7 Then
Public Declare PtrSafe Function Inicia_FCI Lib "corvella.dll" (ByVal diretorioSaida As String, ByVal diretorioEntrada As String) As Long
Public Declare PtrSafe Sub Finaliza_FCI Lib "corvella.dll" ()
Public Declare PtrSafe Sub Trata_FCI Lib "corvella.dll" (ByVal linha As String)
Public Declare PtrSafe Function Info_Versao Lib "corvella.dll" () As Long
Public Declare PtrSafe Sub Define_Mensagens_FCI Lib "corvella.dll" (ByVal handler As LongPtr, ByVal contexto As LongPtr)
Public Declare PtrSafe Sub Define_Diagnosticos_FCI Lib "corvella.dll" (ByVal handler As LongPtr, ByVal contexto As LongPtr)
Public Declare PtrSafe Function Le_Retorno_FCI Lib "corvella.dll" (ByVal arquivoRetorno As String, ByVal handler As LongPtr, ByVal contexto As LongPtr) As Long
Public Declare PtrSafe Function Origem_FCI Lib "corvella.dll" (ByVal coeficiente As String) As Long
Public Declare PtrSafe Function Registro0000 Lib "corvella.dll" (ByVal cnpj As String, ByVal nome As String, ByVal versaoLeiaute As String) As Long
Public Declare PtrSafe Function Registro0001 Lib "corvella.dll" (ByVal texto As String) As Long
Public Declare PtrSafe Function Registro0010 Lib "corvella.dll" (ByVal cnpj As String, ByVal nome As String, ByVal inscricaoEstadual As String, ByVal endereco As String, ByVal cep As String, ByVal municipio As String, ByVal uf As String) As Long
Public Declare PtrSafe Function Registro0990 Lib "corvella.dll" () As Long
Public Declare PtrSafe Function Registro5001 Lib "corvella.dll" () As Long
Public Declare PtrSafe Function Registro5020 Lib "corvella.dll" (ByVal descricao As String, ByVal ncm As String, ByVal codigoItem As String, ByVal gtin As String, ByVal unidade As String, ByVal valorSaida As String, ByVal valorImportado As String, ByVal coeficiente As String) As Long
Public Declare PtrSafe Function Registro5990 Lib "corvella.dll" () As Long
Public Declare PtrSafe Function Registro9001 Lib "corvella.dll" () As Long
Public Declare PtrSafe Function Registro9900 Lib "corvella.dll" () As Long
Public Declare PtrSafe Function Registro9990 Lib "corvella.dll" () As Long
Public Declare PtrSafe Function Registro9999 Lib "corvella.dll" () As Long
Public Declare PtrSafe Function vCPF Lib "corvella.dll" (ByVal cpf As String) As Byte
Public Declare PtrSafe Function vCNPJ Lib "corvella.dll" (ByVal cnpj As String) As Byte
Public Declare PtrSafe Function vUF Lib "corvella.dll" (ByVal uf As String) As Byte
Public Declare PtrSafe Function vCEP Lib "corvella.dll" (ByVal cep As String) As Byte
Public Declare PtrSafe Function vCod_Leiaute Lib "corvella.dll" (ByVal versaoLeiaute As String) As Byte
Public Declare PtrSafe Function vInd_tipo_transporte Lib "corvella.dll" (ByVal indicadorComSeparador As String) As Byte
Public Declare PtrSafe Function vInd_origem_processo Lib "corvella.dll" (ByVal indicador As String) As Byte
Public Declare PtrSafe Function vInd_origem Lib "corvella.dll" (ByVal indicadorComSeparador As String) As Byte
Public Declare PtrSafe Function vInd_tipo_operacao Lib "corvella.dll" (ByVal indicador As String) As Byte
Public Declare PtrSafe Function vMovimento Lib "corvella.dll" (ByVal indicador As String) As Byte
Public Declare PtrSafe Function vInscEst Lib "corvella.dll" (ByVal inscricaoEstadual As String, ByVal uf As String) As Byte
Public Declare PtrSafe Function vCOD_CFOP Lib "corvella.dll" (ByVal cfopComSeparador As String) As Byte
Public Declare PtrSafe Function vCOD_NCM Lib "corvella.dll" (ByVal ncmComSeparador As String) As Byte
Public Declare PtrSafe Function vCOD_PAIS Lib "corvella.dll" (ByVal paisComSeparador As String) As Byte
Public Declare PtrSafe Function vCod_Municipio Lib "corvella.dll" (ByVal municipioComSeparador As String) As Byte
#Else
Public Declare Function Inicia_FCI Lib "corvella.dll" (ByVal diretorioSaida As String, ByVal diretorioEntrada As String) As Long
Public Declare Sub Finaliza_FCI Lib "corvella.dll" ()
Public Declare Sub Trata_FCI Lib "corvella.dll" (ByVal linha As String)
Public Declare Function Info_Versao Lib "corvella.dll" () As Long
Public Declare Sub Define_Mensagens_FCI Lib "corvella.dll" (ByVal handler As Long, ByVal contexto As Long)
Public Declare Sub Define_Diagnosticos_FCI Lib "corvella.dll" (ByVal handler As Long, ByVal contexto As Long)
Public Declare Function Le_Retorno_FCI Lib "corvella.dll" (ByVal arquivoRetorno As String, ByVal handler As Long, ByVal contexto As Long) As Long
Public Declare Function Origem_FCI Lib "corvella.dll" (ByVal coeficiente As String) As Long
Public Declare Function Registro0000 Lib "corvella.dll" (ByVal cnpj As String, ByVal nome As String, ByVal versaoLeiaute As String) As Long
Public Declare Function Registro0001 Lib "corvella.dll" (ByVal texto As String) As Long
Public Declare Function Registro0010 Lib "corvella.dll" (ByVal cnpj As String, ByVal nome As String, ByVal inscricaoEstadual As String, ByVal endereco As String, ByVal cep As String, ByVal municipio As String, ByVal uf As String) As Long
Public Declare Function Registro0990 Lib "corvella.dll" () As Long
Public Declare Function Registro5001 Lib "corvella.dll" () As Long
Public Declare Function Registro5020 Lib "corvella.dll" (ByVal descricao As String, ByVal ncm As String, ByVal codigoItem As String, ByVal gtin As String, ByVal unidade As String, ByVal valorSaida As String, ByVal valorImportado As String, ByVal coeficiente As String) As Long
Public Declare Function Registro5990 Lib "corvella.dll" () As Long
Public Declare Function Registro9001 Lib "corvella.dll" () As Long
Public Declare Function Registro9900 Lib "corvella.dll" () As Long
Public Declare Function Registro9990 Lib "corvella.dll" () As Long
Public Declare Function Registro9999 Lib "corvella.dll" () As Long
Public Declare Function vCPF Lib "corvella.dll" (ByVal cpf As String) As Byte
Public Declare Function vCNPJ Lib "corvella.dll" (ByVal cnpj As String) As Byte
Public Declare Function vUF Lib "corvella.dll" (ByVal uf As String) As Byte
Public Declare Function vCEP Lib "corvella.dll" (ByVal cep As String) As Byte
Public Declare Function vCod_Leiaute Lib "corvella.dll" (ByVal versaoLeiaute As String) As Byte
Public Declare Function vInd_tipo_transporte Lib "corvella.dll" (ByVal indicadorComSeparador As String) As Byte
Public Declare Function vInd_origem_processo Lib "corvella.dll" (ByVal indicador As String) As Byte
Public Declare Function vInd_origem Lib "corvella.dll" (ByVal indicadorComSeparador As String) As Byte
Public Declare Function vInd_tipo_operacao Lib "corvella.dll" (ByVal indicador As String) As Byte
Public Declare Function vMovimento Lib "corvella.dll" (ByVal indicador As String) As Byte
Public Declare Function vInscEst Lib "corvella.dll" (ByVal inscricaoEstadual As String, ByVal uf As String) As Byte
Public Declare Function vCOD_CFOP Lib "corvella.dll" (ByVal cfopComSeparador As String) As Byte
Public Declare Function vCOD_NCM Lib "corvella.dll" (ByVal ncmComSeparador As String) As Byte
Public Declare Function vCOD_PAIS Lib "corvella.dll" (ByVal paisComSeparador As String) As Byte
Public Declare Function vCod_Municipio Lib "corvella.dll" (ByVal municipioComSeparador As String) As Byte
#End If
