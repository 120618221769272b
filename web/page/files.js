// The files a run writes, in the order the page offers them for download:
// the library's three and the command line's list of warnings (saved under
// a Portuguese name, its bytes the command line's). The page and its worker
// take the names from here.
"use strict";

const OUTPUT_FILES = [
  {name: "FCI.txt", about: "o arquivo FCI"},
  {name: "erro.txt", about: "os registros rejeitados e os avisos da biblioteca"},
  {name: "log.txt", about: "as estatísticas por registro"},
  {name: "warnings.txt", saveAs: "avisos.txt", about: "todos os avisos sobre a planilha, com as linhas",
   warnings: true},
  {name: "fci-itens.xlsx", about: "cada item com a faixa, o código de origem da NF-e e o número de FCI, " +
    "para abrir no Excel (os códigos ficam como texto)"},
  {name: "fci-itens.csv", about: "o mesmo em CSV, para o ERP"},
];
// The history of FCI numbers: dropped in by the user, given back updated.
const HISTORY_FILE = "historico-fci.csv";
const WARNINGS_FILE = OUTPUT_FILES.find((file) => file.warnings).name;
