// Runs the C# declarations against the built library: a short session, the
// messages and diagnostics through delegates, and every validator with a
// valid and an invalid value. Usage: CorvellaTest.exe WORK_DIR
using System;
using System.Collections.Generic;
using System.IO;
using System.Runtime.InteropServices;
using System.Text;

static class CorvellaTest
{
    static int passed, failed;
    static readonly List<string> messages = new List<string>();
    static readonly List<string> diagnostics = new List<string>();
    // Fields: the library holds these delegates while the session runs.
    static readonly Corvella.Mensagem collectMessage = (text, context) => messages.Add(Marshal.PtrToStringAnsi(text));
    static readonly Corvella.Diagnostico collectDiagnostic =
        (code, result, entry, context) => diagnostics.Add(Marshal.PtrToStringAnsi(code) + " " + result);

    static void Check(bool ok, string what)
    {
        if (ok) { passed++; return; }
        failed++;
        Console.WriteLine("FAIL: " + what);
    }

    static int Main(string[] args)
    {
        string work = args[0];
        string output = Path.Combine(work, "out"), input = Path.Combine(work, "in");
        Directory.CreateDirectory(output);
        Directory.CreateDirectory(input);
        var latin1 = Encoding.GetEncoding(28591);
        File.WriteAllText(Path.Combine(input, "cfop.res"), "CODIGO;DESCRICAO\r\n5101;Venda\r\n", latin1);
        File.WriteAllText(Path.Combine(input, "municipio.res"), "CODIGO;MUNICIPIO;UF\r\n2927408;Salvador;BA\r\n", latin1);
        File.WriteAllText(Path.Combine(input, "ncm.res"), "CODIGO;DESCRICAO\r\n84073490;Motores\r\n", latin1);
        File.WriteAllText(Path.Combine(input, "pais.res"), "CODIGO;DESCRICAO\r\n1058;BRASIL\r\n", latin1);

        Corvella.Define_Mensagens_FCI(collectMessage, IntPtr.Zero);
        Corvella.Define_Diagnosticos_FCI(collectDiagnostic, IntPtr.Zero);
        Check(Corvella.Info_Versao() == 307, "Info_Versao is 307");
        Check(Corvella.Inicia_FCI(output, input) == 0, "Inicia_FCI opens the session");
        Check(Corvella.Registro0000("58297038000239", "Corvella Teste Ltda", "1.0") == 0, "Registro0000");
        Check(Corvella.Registro0001("Texto padrao") == 0, "Registro0001");
        Check(Corvella.Registro0010("58297038000239", "Corvella Teste Ltda", "ISENTO", "Rua A, 10", "41720050",
                                    "Salvador", "ZZ") == -1, "Registro0010 with UF ZZ is rejected");
        Check(Corvella.Registro0990() == 0, "Registro0990");
        Check(Corvella.Registro5001() == 0, "Registro5001");
        Check(Corvella.Registro5020("Motor", "84073490", "MOT-1", null, "UN", "100,00", "50,00", "50,00") == 0,
              "Registro5020");
        Check(Corvella.vCOD_NCM("84073490|") && !Corvella.vCOD_NCM("84073499|"), "vCOD_NCM");
        Check(Corvella.vCOD_CFOP("5101|") && !Corvella.vCOD_CFOP("5102|"), "vCOD_CFOP");
        Check(Corvella.vCOD_PAIS("1058|") && !Corvella.vCOD_PAIS("1059|"), "vCOD_PAIS");
        Check(Corvella.vCod_Municipio("2927408|") && !Corvella.vCod_Municipio("2927409|"), "vCod_Municipio");
        Corvella.Trata_FCI("|5990|4|");
        foreach (Func<int> writer in new Func<int>[] { Corvella.Registro9001, Corvella.Registro9900,
                                                      Corvella.Registro9990, Corvella.Registro9999 })
            Check(writer() == 0, "a block 9 writer");
        Corvella.Finaliza_FCI();

        string fci = File.ReadAllText(Path.Combine(output, "FCI.txt"), latin1);
        Check(fci.StartsWith("|0000|58297038000239|Corvella Teste Ltda|1.0|\r\n|0001|Texto padrao|\r\n|0990|3|\r\n"),
              "FCI.txt begins with the accepted records: " + fci.Substring(0, Math.Min(80, fci.Length)));
        Check(fci.Contains("|5020|Motor|84073490|MOT-1||UN|100,00|50,00|50,00|\r\n"), "the item line");
        Check(messages.Count == 0, "no message: " + string.Join(" / ", messages));
        Check(diagnostics.Count == 2 && diagnostics[0] == "0010 -1", "diagnostics: " + string.Join(" / ", diagnostics));
        Check(File.Exists(Path.Combine(output, "log.txt")), "log.txt written");

        // Every validator, a valid and an invalid value each.
        Check(Corvella.vCPF("52998224725") && !Corvella.vCPF("52998224724"), "vCPF");
        Check(Corvella.vCNPJ("58297038000239") && !Corvella.vCNPJ("58297038000238"), "vCNPJ");
        Check(Corvella.vUF("ba") && !Corvella.vUF("ZZ"), "vUF");
        Check(Corvella.vCEP("41720050") && !Corvella.vCEP("4172005"), "vCEP");
        Check(Corvella.vCod_Leiaute("1.0") && !Corvella.vCod_Leiaute("2.0"), "vCod_Leiaute");
        Check(Corvella.vInd_tipo_transporte("9|") && !Corvella.vInd_tipo_transporte("7|"), "vInd_tipo_transporte");
        Check(Corvella.vInd_origem_processo("9") && !Corvella.vInd_origem_processo("3"), "vInd_origem_processo");
        Check(Corvella.vInd_origem("3|") && !Corvella.vInd_origem("4|"), "vInd_origem");
        Check(Corvella.vInd_tipo_operacao("1") && !Corvella.vInd_tipo_operacao("2"), "vInd_tipo_operacao");
        Check(Corvella.vMovimento("0") && !Corvella.vMovimento("5"), "vMovimento");
        Check(Corvella.vInscEst("ISENTO", "BA"), "vInscEst");

        // A returned file: each item with its FCI number, upper case; the origin code of a band.
        string returned = Path.Combine(output, "retorno.txt");
        File.WriteAllText(returned, "|0000|58297038000239|Corvella Teste Ltda|1.0|\r\n" +
                          "|5020|Motor|84073490|MOT-1||UN|100,00|50,00|50,00|b01f70af-10bf-4b1f-848c-65ff57f616fe|\r\n",
                          latin1);
        var items = new List<string>();
        Corvella.ItemRetorno collectItem = (description, ncm, itemCode, gtin, unit, outputValue, importedValue,
                                            coefficient, fciNumber, line, context) =>
            items.Add(Marshal.PtrToStringAnsi(itemCode) + " " + Marshal.PtrToStringAnsi(fciNumber) + " " + line);
        Check(Corvella.Le_Retorno_FCI(returned, collectItem, IntPtr.Zero) == 0, "Le_Retorno_FCI reads the file");
        GC.KeepAlive(collectItem);
        Check(items.Count == 1 && items[0] == "MOT-1 B01F70AF-10BF-4B1F-848C-65FF57F616FE 2",
              "the returned item: " + string.Join(" / ", items));
        Check(Corvella.Origem_FCI("40,00") == 5 && Corvella.Origem_FCI("40,01") == 3 &&
              Corvella.Origem_FCI("70,01") == 8 && Corvella.Origem_FCI("x") == -1, "Origem_FCI");

        Corvella.Define_Mensagens_FCI(null, IntPtr.Zero);
        Corvella.Define_Diagnosticos_FCI(null, IntPtr.Zero);
        Console.WriteLine("CorvellaTest (C#): " + passed + " passed, " + failed + " failed");
        return failed == 0 ? 0 : 1;
    }
}
