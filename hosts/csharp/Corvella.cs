// C# (.NET, Mono) declarations of the Corvella library, which writes the
// Brazilian FCI tax file record by record. Every export of corvella.def is
// declared here; see corvella.h for what each one does.
//
// - CallingConvention.Winapi is StdCall on 32-bit Windows and the platform's
//   C convention everywhere else: exactly corvella.h's CORVELLA_CALL.
// - Texts are 8-bit ANSI strings (Windows-1252 for the library's own texts).
//   BestFitMapping = false and ThrowOnUnmappableChar = true: a character the
//   ANSI code page lacks raises an exception instead of turning silently
//   into another letter in the tax file.
// - The validators answer one byte: marshalled as UnmanagedType.U1.
// - Keep every delegate given to Define_Mensagens_FCI or
//   Define_Diagnosticos_FCI in a field while the library holds it, so that
//   the garbage collector does not free it.
using System;
using System.Runtime.InteropServices;

public static class Corvella
{
    const string Lib = "corvella";  // corvella.dll on Windows, libcorvella.so elsewhere
    const CallingConvention Call = CallingConvention.Winapi;

    /// <summary>Receives every message the library would show in a box (Windows-1252 text).</summary>
    [UnmanagedFunctionPointer(Call)]
    public delegate void Mensagem(IntPtr text, IntPtr context);

    /// <summary>Receives every entry written to erro.txt: record code, the writer's result, the entry.</summary>
    [UnmanagedFunctionPointer(Call)]
    public delegate void Diagnostico(IntPtr code, int result, IntPtr entry, IntPtr context);

    /// <summary>Receives one item of a returned FCI file: the eight fields of its 5020 record,
    /// its FCI control number (upper case) and its line; texts are Windows-1252.</summary>
    [UnmanagedFunctionPointer(Call)]
    public delegate void ItemRetorno(IntPtr description, IntPtr ncm, IntPtr itemCode, IntPtr gtin, IntPtr unit,
                                     IntPtr outputValue, IntPtr importedValue, IntPtr coefficient,
                                     IntPtr fciNumber, int line, IntPtr context);

    // ---- Session -------------------------------------------------------------
    [DllImport(Lib, CallingConvention = Call, CharSet = CharSet.Ansi, BestFitMapping = false,
               ThrowOnUnmappableChar = true, ExactSpelling = true)]
    public static extern int Inicia_FCI(string outputDir, string inputDir);
    [DllImport(Lib, CallingConvention = Call, ExactSpelling = true)]
    public static extern void Finaliza_FCI();
    [DllImport(Lib, CallingConvention = Call, CharSet = CharSet.Ansi, BestFitMapping = false,
               ThrowOnUnmappableChar = true, ExactSpelling = true)]
    public static extern void Trata_FCI(string line);
    [DllImport(Lib, CallingConvention = Call, ExactSpelling = true)]
    public static extern int Info_Versao();
    [DllImport(Lib, CallingConvention = Call, ExactSpelling = true)]
    public static extern void Define_Mensagens_FCI(Mensagem handler, IntPtr context);
    [DllImport(Lib, CallingConvention = Call, ExactSpelling = true)]
    public static extern void Define_Diagnosticos_FCI(Diagnostico handler, IntPtr context);

    // ---- After the file -------------------------------------------------------
    /// <summary>Hands each item of a returned file to handler; 0, or -1 when the file was refused.</summary>
    [DllImport(Lib, CallingConvention = Call, CharSet = CharSet.Ansi, BestFitMapping = false,
               ThrowOnUnmappableChar = true, ExactSpelling = true)]
    public static extern int Le_Retorno_FCI(string path, ItemRetorno handler, IntPtr context);
    /// <summary>The NF-e origin code of a coefficient ("38,01"): 5, 3 or 8; -1 for no number.</summary>
    [DllImport(Lib, CallingConvention = Call, CharSet = CharSet.Ansi, BestFitMapping = false,
               ThrowOnUnmappableChar = true, ExactSpelling = true)]
    public static extern int Origem_FCI(string coefficient);

    // ---- Record writers: 0 written, -1 rejected or no session -----------------
    [DllImport(Lib, CallingConvention = Call, CharSet = CharSet.Ansi, BestFitMapping = false,
               ThrowOnUnmappableChar = true, ExactSpelling = true)]
    public static extern int Registro0000(string cnpj, string name, string layoutVersion);
    [DllImport(Lib, CallingConvention = Call, CharSet = CharSet.Ansi, BestFitMapping = false,
               ThrowOnUnmappableChar = true, ExactSpelling = true)]
    public static extern int Registro0001(string text);
    [DllImport(Lib, CallingConvention = Call, CharSet = CharSet.Ansi, BestFitMapping = false,
               ThrowOnUnmappableChar = true, ExactSpelling = true)]
    public static extern int Registro0010(string cnpj, string name, string stateRegistration, string address,
                                          string cep, string municipality, string uf);
    [DllImport(Lib, CallingConvention = Call, ExactSpelling = true)]
    public static extern int Registro0990();
    [DllImport(Lib, CallingConvention = Call, ExactSpelling = true)]
    public static extern int Registro5001();
    [DllImport(Lib, CallingConvention = Call, CharSet = CharSet.Ansi, BestFitMapping = false,
               ThrowOnUnmappableChar = true, ExactSpelling = true)]
    public static extern int Registro5020(string description, string ncm, string itemCode, string gtin, string unit,
                                          string outputValue, string importedValue, string coefficient);
    [DllImport(Lib, CallingConvention = Call, ExactSpelling = true)]
    public static extern int Registro5990();
    [DllImport(Lib, CallingConvention = Call, ExactSpelling = true)]
    public static extern int Registro9001();
    [DllImport(Lib, CallingConvention = Call, ExactSpelling = true)]
    public static extern int Registro9900();
    [DllImport(Lib, CallingConvention = Call, ExactSpelling = true)]
    public static extern int Registro9990();
    [DllImport(Lib, CallingConvention = Call, ExactSpelling = true)]
    public static extern int Registro9999();

    // ---- Validators: true valid, false invalid (one byte) --------------------
    [DllImport(Lib, CallingConvention = Call, CharSet = CharSet.Ansi, BestFitMapping = false,
               ThrowOnUnmappableChar = true, ExactSpelling = true)]
    [return: MarshalAs(UnmanagedType.U1)]
    public static extern bool vCPF(string cpf);
    [DllImport(Lib, CallingConvention = Call, CharSet = CharSet.Ansi, BestFitMapping = false,
               ThrowOnUnmappableChar = true, ExactSpelling = true)]
    [return: MarshalAs(UnmanagedType.U1)]
    public static extern bool vCNPJ(string cnpj);
    [DllImport(Lib, CallingConvention = Call, CharSet = CharSet.Ansi, BestFitMapping = false,
               ThrowOnUnmappableChar = true, ExactSpelling = true)]
    [return: MarshalAs(UnmanagedType.U1)]
    public static extern bool vUF(string uf);
    [DllImport(Lib, CallingConvention = Call, CharSet = CharSet.Ansi, BestFitMapping = false,
               ThrowOnUnmappableChar = true, ExactSpelling = true)]
    [return: MarshalAs(UnmanagedType.U1)]
    public static extern bool vCEP(string cep);
    [DllImport(Lib, CallingConvention = Call, CharSet = CharSet.Ansi, BestFitMapping = false,
               ThrowOnUnmappableChar = true, ExactSpelling = true)]
    [return: MarshalAs(UnmanagedType.U1)]
    public static extern bool vCod_Leiaute(string layoutVersion);
    [DllImport(Lib, CallingConvention = Call, CharSet = CharSet.Ansi, BestFitMapping = false,
               ThrowOnUnmappableChar = true, ExactSpelling = true)]
    [return: MarshalAs(UnmanagedType.U1)]
    public static extern bool vInd_tipo_transporte(string indicatorFollowedBySeparator);
    [DllImport(Lib, CallingConvention = Call, CharSet = CharSet.Ansi, BestFitMapping = false,
               ThrowOnUnmappableChar = true, ExactSpelling = true)]
    [return: MarshalAs(UnmanagedType.U1)]
    public static extern bool vInd_origem_processo(string indicator);
    [DllImport(Lib, CallingConvention = Call, CharSet = CharSet.Ansi, BestFitMapping = false,
               ThrowOnUnmappableChar = true, ExactSpelling = true)]
    [return: MarshalAs(UnmanagedType.U1)]
    public static extern bool vInd_origem(string indicatorFollowedBySeparator);
    [DllImport(Lib, CallingConvention = Call, CharSet = CharSet.Ansi, BestFitMapping = false,
               ThrowOnUnmappableChar = true, ExactSpelling = true)]
    [return: MarshalAs(UnmanagedType.U1)]
    public static extern bool vInd_tipo_operacao(string indicator);
    [DllImport(Lib, CallingConvention = Call, CharSet = CharSet.Ansi, BestFitMapping = false,
               ThrowOnUnmappableChar = true, ExactSpelling = true)]
    [return: MarshalAs(UnmanagedType.U1)]
    public static extern bool vMovimento(string flag);
    [DllImport(Lib, CallingConvention = Call, CharSet = CharSet.Ansi, BestFitMapping = false,
               ThrowOnUnmappableChar = true, ExactSpelling = true)]
    [return: MarshalAs(UnmanagedType.U1)]
    public static extern bool vInscEst(string stateRegistration, string uf);
    [DllImport(Lib, CallingConvention = Call, CharSet = CharSet.Ansi, BestFitMapping = false,
               ThrowOnUnmappableChar = true, ExactSpelling = true)]
    [return: MarshalAs(UnmanagedType.U1)]
    public static extern bool vCOD_CFOP(string cfopFollowedBySeparator);
    [DllImport(Lib, CallingConvention = Call, CharSet = CharSet.Ansi, BestFitMapping = false,
               ThrowOnUnmappableChar = true, ExactSpelling = true)]
    [return: MarshalAs(UnmanagedType.U1)]
    public static extern bool vCOD_NCM(string ncmFollowedBySeparator);
    [DllImport(Lib, CallingConvention = Call, CharSet = CharSet.Ansi, BestFitMapping = false,
               ThrowOnUnmappableChar = true, ExactSpelling = true)]
    [return: MarshalAs(UnmanagedType.U1)]
    public static extern bool vCOD_PAIS(string countryFollowedBySeparator);
    [DllImport(Lib, CallingConvention = Call, CharSet = CharSet.Ansi, BestFitMapping = false,
               ThrowOnUnmappableChar = true, ExactSpelling = true)]
    [return: MarshalAs(UnmanagedType.U1)]
    public static extern bool vCod_Municipio(string municipalityFollowedBySeparator);
}
