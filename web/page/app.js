// The page: the company form (kept in this browser's storage), the
// spreadsheet, and the run in a Web Worker with its progress, summary and
// downloads. Nothing leaves the computer.
"use strict";

const STORAGE_KEY = "corvella.company";
const PHASES = {checking: "Verificando a planilha", writing: "Gravando o arquivo FCI"};

const form = document.getElementById("generate-form");
const fileInput = document.getElementById("items-file");
const dropZone = document.getElementById("drop-zone");
const generateButton = document.getElementById("generate");
const engineState = document.getElementById("engine-state");
let chosenFile = null;
let engineReady = false;
// The largest file of each kind the engine takes (the worker says so once
// ready): a larger one is refused before the browser reads it.
let largestFile = null;

// Why the chosen file is too large for its kind; null when it is not.
function tooLarge(file, kind) {
  if (!file || !largestFile || file.size <= largestFile[kind]) return null;
  return "O arquivo " + file.name + " tem " + sizeText(file.size) + ", mais do que a página aceita (" +
         sizeText(largestFile[kind]) + "): use o programa corvella na linha de comando.";
}
let running = false;
let downloadUrls = [];

function $(id) {
  return document.getElementById(id);
}

// Company data: restored on load, saved on every change.
function companyFields() {
  return Array.from(document.querySelectorAll("#company input"));
}

function restoreCompany() {
  let saved = {};
  try {
    saved = JSON.parse(localStorage.getItem(STORAGE_KEY) || "{}");
  } catch (damaged) {
    saved = {};
  }
  for (const input of companyFields()) {
    if (typeof saved[input.name] === "string") input.value = saved[input.name];
  }
}

function companyData() {
  const data = {};
  for (const input of companyFields()) data[input.name] = input.value;
  return data;
}

function saveCompany() {
  try {
    localStorage.setItem(STORAGE_KEY, JSON.stringify(companyData()));
  } catch (full) {
    // Storage refused (private window, quota): the form still works.
  }
}

// The spreadsheet, chosen or dropped. A workbook's sheets are asked of the
// engine, and offered as a choice when there are several.
const WORKBOOK_NAME = /\.(xlsx|xlsm|ods|fods|xml)$/i;
let sheetsAsked = 0;  // the latest request: an older answer is for another file

function choose(file) {
  chosenFile = file || null;
  $("chosen-file").textContent = chosenFile ? "Planilha: " + chosenFile.name + " (" + sizeText(chosenFile.size) + ")" : "";
  showSheets([]);
  const refusal = tooLarge(chosenFile, "items");
  if (refusal) {
    showFailure(refusal);
    return updateButton();
  }
  if (chosenFile && WORKBOOK_NAME.test(chosenFile.name)) askSheets(chosenFile);
  updateButton();
}

async function askSheets(file) {
  const token = ++sheetsAsked;
  try {
    const items = await file.arrayBuffer();
    worker.postMessage({type: "sheets", token, items, fileName: safeFileName(file.name),
                        language: navigator.language}, [items]);
  } catch (unreadable) {
    // "Gerar" reads the file again and says what is wrong.
  }
}

function showSheets(names) {
  const select = $("sheet");
  select.replaceChildren(...names.map((name) => new Option(name, name)));
  $("sheet-choice").hidden = names.length < 2;
  document.body.dataset.sheets = String(names.length);
}

function chosenSheet() {
  return $("sheet-choice").hidden ? "" : $("sheet").value;
}

function sizeText(bytes) {
  if (bytes < 1024) return bytes + " bytes";
  if (bytes < 1024 * 1024) return (bytes / 1024).toFixed(1).replace(".", ",") + " KB";
  return (bytes / 1024 / 1024).toFixed(1).replace(".", ",") + " MB";
}

function updateButton() {
  generateButton.disabled = !engineReady || running || !chosenFile;
  $("compute").disabled = !engineReady || running || !$("nfe-files").files.length || !$("bom-file").files.length ||
                          $("compute-month").value === "";
  $("read-return").disabled = !engineReady || running || !$("returned-file").files.length;
}

// The name the engine gives the file in its messages: the file's own name,
// without anything that a path could make of it.
function safeFileName(name) {
  const cleaned = String(name || "").replace(/[\/\\\u0000-\u001f]/g, "_").slice(0, 200);
  return cleaned === "" || cleaned === "." || cleaned === ".." ? "itens.csv" : cleaned;
}

// Results.
function clearResult() {
  for (const url of downloadUrls) URL.revokeObjectURL(url);
  downloadUrls = [];
  $("downloads").replaceChildren();
  for (const id of ["summary", "problems", "warnings", "notes"]) $(id).textContent = "";
  for (const id of ["summary-box", "problems", "warnings-box", "notes-box"]) $(id).hidden = true;
  clearFieldErrors();
  $("result").hidden = true;
}

// "100.000": counts as a Brazilian reads them.
function countText(count) {
  return count.toLocaleString("pt-BR");
}

// The engine's messages by level: each line of its stderr is one JSON
// object ("--messages json": level, code, field, text, detail...), so the
// page never reads the sentences themselves. A line that is no JSON (the
// engine failing before it could say more) counts as an error as it is.
const MESSAGE_LEVELS = {"error": "errors", "library": "errors", "warning": "warnings", "note": "notes"};

function engineMessages(stderr) {
  const messages = [];
  for (const line of stderr.split("\n")) {
    if (line.trim() === "") continue;
    try {
      const message = JSON.parse(line);
      if (message && typeof message.text === "string") {
        messages.push(message);
        continue;
      }
    } catch (error) {
      // not JSON: kept as an error below
    }
    messages.push({level: "error", code: "", text: line});
  }
  return messages;
}

// The engine's own folders, which mean nothing to the user, made the names
// the user chose: the invoices and tables of the Cálculo step are stored
// under a number or a kind, the outputs in /out.
function withoutEnginePaths(text) {
  return String(text)
    .replace(/\/in\/notas\/\d{6}-/g, "")
    .replace(/\/in\/tabelas\/(bom|inputs|prices)-/g, "")
    .replace(/\/in\/empresa\.ini/g, "dados da empresa")
    .replace(/(^|[\s:])\/out\//g, "$1");
}

// A company value's problem named by the form's field ("Razão social: ..."),
// not by the key the engine knows it by.
function companyMessageText(message) {
  const input = message.field && document.querySelector('#company input[name="' + message.field + '"]');
  const label = input && input.closest("label");
  if (!label) return message.text;
  return label.firstChild.textContent.trim() + ": " + (message.detail || message.text);
}

function sortMessages(stderr) {
  const sorted = {errors: [], warnings: [], notes: [], all: engineMessages(stderr)};
  for (const message of sorted.all) {
    let shown = message.code === "company" ? companyMessageText(message) : message.text;
    if (message.level === "library") shown = "biblioteca: " + shown;
    sorted[MESSAGE_LEVELS[message.level] || "errors"].push(withoutEnginePaths(shown));
  }
  return sorted;
}

// The company values the engine refused, each at its field of the form.
function companyFieldErrors(messages) {
  return messages
    .filter((message) => message.level === "error" && message.code === "company" && message.field)
    .map((message) => ({field: message.field, message: message.detail || message.text}));
}

function clearFieldErrors() {
  for (const note of document.querySelectorAll(".field-error")) note.remove();
  for (const input of companyFields()) {
    input.removeAttribute("aria-invalid");
    input.removeAttribute("aria-describedby");
  }
}

// Each refused value under its field, tied to it for screen readers; the
// first such field, if any.
function showFieldErrors(messages) {
  let first = null;
  for (const {field, message} of companyFieldErrors(messages)) {
    const input = document.querySelector('#company input[name="' + field + '"]');
    if (!input) continue;
    input.setAttribute("aria-invalid", "true");
    const note = document.createElement("small");
    note.className = "field-error";
    note.id = "error-" + field;
    note.textContent = message;
    input.setAttribute("aria-describedby", note.id);
    input.closest("label").append(note);
    first = first || input;
  }
  return first;
}

// The end of a run: said by the live region, and the focus where the user
// looks next (the first field to mend, else the result's title).
function announce(title, focusTarget) {
  $("announcer").textContent = title;
  if (focusTarget) focusTarget.focus();
}

function showBox(box, textElement, lines) {
  if (lines.length === 0) return;
  $(textElement).textContent = lines.join("\n");
  $(box).hidden = false;
}

function showProgress(phase, percent) {
  $("progress-area").hidden = false;
  $("progress-label").textContent = PHASES[phase] + " — " + percent + "%";
  $("progress").value = percent;
  document.body.dataset.lastProgress = phase + " " + percent;
}

// The warnings listed on the page; all of them are in avisos.txt.
const WARNINGS_SHOWN = 20;

function resultTitle(code, warnings) {
  if (code === 0 && warnings > 0) {
    return "Arquivo FCI gerado, com " + countText(warnings) + (warnings === 1 ? " aviso" : " avisos") +
           ": veja abaixo.";
  }
  if (code === 0) return "Arquivo FCI gerado: todos os registros aceitos.";
  if (code === 1) return "Arquivo FCI gerado, com registros rejeitados (veja o resumo e o erro.txt).";
  return "Nada foi gerado: corrija a planilha ou os dados da empresa.";
}

function addDownload(name, label, description, bytes, list = "downloads", prefix = "download-") {
  const type = name.endsWith(".xlsx") ? "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"
    : "text/plain";
  const url = URL.createObjectURL(new Blob([bytes], {type}));
  downloadUrls.push(url);
  const link = document.createElement("a");
  link.href = url;
  link.download = name;
  link.id = prefix + name.replace(/\./g, "-");
  link.textContent = label;
  link.className = "download";
  const item = document.createElement("p");
  item.append(link, " — " + description);
  $(list).append(item);
}

function showResult(message) {
  $("progress-area").hidden = true;
  $("result").hidden = false;
  $("result").dataset.exitCode = String(message.code);
  const messages = sortMessages(message.stderr);
  // Every warning is in warnings.txt when the file was written; the
  // messages list only the first of them.
  let warnings = messages.warnings;
  if (message.files[WARNINGS_FILE]) {
    const text = new TextDecoder("utf-8").decode(message.files[WARNINGS_FILE]);
    warnings = text.split("\n").filter((line) => line !== "").map(withoutEnginePaths);
  }
  const counted = warnings.filter((line) => !/^\.\.\. /.test(line)).length;
  $("result-title").textContent = resultTitle(message.code, counted);
  let firstField = null;
  if (messages.errors.length > 0) {
    $("problems").textContent = messages.errors.join("\n");
    $("problems").hidden = false;
    firstField = showFieldErrors(messages.all);
  }
  announce($("result-title").textContent, firstField || $("result-title"));
  // The command line's summary, without its list of file paths (the
  // files are the downloads above).
  const summary = message.stdout.split("\nArquivos:\n")[0].trimEnd();
  if (summary !== "") {
    $("summary").textContent = withoutEnginePaths(summary);
    $("summary-box").hidden = false;
  }
  for (const {name, saveAs, about} of OUTPUT_FILES) {
    if (message.files[name]) addDownload(saveAs || name, "Baixar " + (saveAs || name), about, message.files[name]);
  }
  // Many warnings are summed up: the first few, and how many more the
  // download holds.
  const listed = warnings.slice(0, WARNINGS_SHOWN);
  if (counted > WARNINGS_SHOWN && message.files[WARNINGS_FILE]) {
    const kinds = messages.all.find((found) => found.code === "warning-kinds");
    if (kinds) listed.unshift(kinds.text);
    listed.push("… e mais " + countText(counted - WARNINGS_SHOWN) + " avisos: todos estão no avisos.txt.");
  }
  $("warnings-title").textContent = "Avisos (" + countText(counted) + ")";
  showBox("warnings-box", "warnings", listed);
  $("notes-title").textContent = "Notas (" + countText(messages.notes.length) + ")";
  showBox("notes-box", "notes", messages.notes);
}

function showFailure(text) {
  $("progress-area").hidden = true;
  engineState.textContent = text;
}

function finishRun() {
  running = false;
  document.body.classList.remove("running");
  updateButton();
}

// The worker: made once at load, so that a run makes no request.
const worker = new Worker("worker.js");
worker.onmessage = (event) => {
  const message = event.data;
  if (message.type === "ready") {
    engineReady = true;
    largestFile = message.largestFile;
    engineState.textContent = "";
    document.body.dataset.engine = "ready";
    updateButton();
  } else if (message.type === "sheets") {
    if (message.token === sheetsAsked) showSheets(message.sheets);
  } else if (message.type === "computed") {
    showComputeResult(message);
    finishRun();
  } else if (message.type === "returned") {
    showReturnResult(message);
    finishRun();
  } else if (message.type === "progress") {
    showProgress(message.phase, message.percent);
  } else if (message.type === "done") {
    showResult(message);
    document.body.dataset.lastRunMilliseconds = String(Math.round(message.milliseconds));
    document.body.dataset.lastRunMemory = String(message.memoryBytes);
    finishRun();
  } else if (message.type === "failed") {
    showFailure("Erro interno: " + message.message);
    document.body.dataset.engine = engineReady ? "ready" : "failed";
    finishRun();
  }
};

form.addEventListener("input", (event) => {
  if (event.target.closest("#company")) saveCompany();
});
fileInput.addEventListener("change", () => choose(fileInput.files[0]));
dropZone.addEventListener("dragover", (event) => {
  event.preventDefault();
  dropZone.classList.add("over");
});
dropZone.addEventListener("dragleave", () => dropZone.classList.remove("over"));
// The zone is the button that opens the file choice, by mouse or keyboard.
dropZone.addEventListener("click", (event) => {
  if (event.target !== fileInput) fileInput.click();
});
dropZone.addEventListener("keydown", (event) => {
  if (event.key !== "Enter" && event.key !== " ") return;
  event.preventDefault();
  fileInput.click();
});
dropZone.addEventListener("drop", (event) => {
  event.preventDefault();
  dropZone.classList.remove("over");
  if (event.dataTransfer.files.length > 0) choose(event.dataTransfer.files[0]);
});

form.addEventListener("submit", async (event) => {
  event.preventDefault();
  if (!chosenFile || running || !engineReady) return;
  const refusal = tooLarge(chosenFile, "items") || tooLarge($("history-file").files[0], "history");
  if (refusal) {
    showFailure(refusal);
    return;
  }
  running = true;
  engineState.textContent = "";
  document.body.classList.add("running");
  updateButton();
  clearResult();
  showProgress("checking", 0);
  saveCompany();
  try {
    const items = await chosenFile.arrayBuffer();
    const history = await optionalFile("history-file");
    worker.postMessage({
      items, fileName: safeFileName(chosenFile.name), company: companyData(), language: navigator.language,
      encoding: form.elements.encoding.value, decimal: form.elements.decimal.value, sheet: chosenSheet(), history,
    }, history ? [items, history] : [items]);
  } catch (unreadable) {
    // The file was moved or changed after it was chosen.
    showFailure("Não foi possível ler " + chosenFile.name + ": escolha o arquivo de novo.");
    finishRun();
  }
});

// The chosen file of an input, as bytes; null when none is chosen.
async function optionalFile(id) {
  const file = $(id).files[0];
  return file ? file.arrayBuffer() : null;
}

// The returned file: fci-itens.csv and the history, as downloads.
function showReturnResult(message) {
  $("return-result").hidden = false;
  $("return-result").dataset.exitCode = String(message.code);
  $("return-title").textContent = message.code === 0
    ? "Números de FCI lidos: baixe o fci-itens.csv e o histórico."
    : "Nada foi gerado: o arquivo de retorno foi recusado.";
  const errors = sortMessages(message.stderr).errors;
  $("return-problems").textContent = errors.join("\n");
  $("return-problems").hidden = errors.length === 0;
  $("return-summary").textContent = message.code === 0 ? withoutEnginePaths(message.stdout.trim()) : "";
  $("return-downloads").replaceChildren();
  for (const [name, about] of [["fci-itens.xlsx", "cada item com a faixa, a origem e o número de FCI, para o Excel"],
                               ["fci-itens.csv", "o mesmo em CSV, para o ERP"],
                               [HISTORY_FILE, "guarde-o e use-o no próximo mês"]]) {
    if (message.files[name]) {
      addDownload(name, "Baixar " + name, about, message.files[name], "return-downloads", "return-download-");
    }
  }
  announce($("return-title").textContent, $("return-title"));
}

$("returned-file").addEventListener("change", updateButton);
$("return-form").addEventListener("submit", async (event) => {
  event.preventDefault();
  const returned = $("returned-file").files[0];
  if (!returned || running || !engineReady) return;
  const refusal = tooLarge(returned, "returned") || tooLarge($("return-history-file").files[0], "history");
  if (refusal) {
    showFailure(refusal);
    return;
  }
  running = true;
  updateButton();
  $("return-result").hidden = true;
  delete $("return-result").dataset.exitCode;
  try {
    const items = await returned.arrayBuffer();
    const history = await optionalFile("return-history-file");
    worker.postMessage({type: "return", items, history, fileName: safeFileName(returned.name),
                        language: navigator.language}, history ? [items, history] : [items]);
  } catch (unreadable) {
    showFailure("Não foi possível ler " + returned.name + ": escolha o arquivo de novo.");
    finishRun();
  }
});

// The computed items become the spreadsheet of the items, as if chosen.
function useComputedItems(bytes) {
  const file = new File([bytes], "itens.csv", {type: "text/csv"});
  const chosen = new DataTransfer();
  chosen.items.add(file);
  fileInput.files = chosen.files;
  fileInput.dispatchEvent(new Event("change", {bubbles: true}));
}

function showComputeResult(message) {
  $("compute-result").hidden = false;
  $("compute-result").dataset.exitCode = String(message.code);
  const items = message.files["itens.csv"];
  $("compute-title").textContent = message.code === 2 || !items
    ? "Nada foi calculado: veja os problemas."
    : message.code === 0 ? "Coeficientes calculados: o itens.csv já está na planilha dos itens abaixo."
      : "Alguns produtos não puderam ser calculados (veja por quê); os outros estão na planilha abaixo.";
  const errors = sortMessages(message.stderr).errors;
  $("compute-problems").textContent = errors.join("\n");
  $("compute-problems").hidden = errors.length === 0;
  $("compute-summary").textContent = message.code !== 2 ? withoutEnginePaths(message.stdout.trim()) : "";
  $("compute-downloads").replaceChildren();
  if (items && message.code !== 2) {
    const working = message.files["calculo-fci.xlsx"];
    if (working) {
      addDownload("calculo-fci.xlsx", "Baixar calculo-fci.xlsx",
                  "o cálculo para conferir: produtos, insumos e cada linha de nota usada", working,
                  "compute-downloads", "compute-download-");
    }
    addDownload("itens.csv", "Baixar itens.csv", "os itens com os valores calculados", items, "compute-downloads",
                "compute-download-");
    useComputedItems(items);
  }
  announce($("compute-title").textContent, $("compute-title"));
}

// A table's name and bytes; null when none is chosen.
async function optionalTable(id) {
  const file = $(id).files[0];
  return file ? {name: safeFileName(file.name), bytes: await file.arrayBuffer()} : null;
}

for (const id of ["nfe-files", "bom-file", "compute-month"]) $(id).addEventListener("change", updateButton);
$("compute-month").addEventListener("input", updateButton);
// The files of the coefficient's step are held whole by the page, the
// invoices with the tables: past the engine's limit they are refused before
// the browser reads them. The message; null when they fit.
function computeFilesRefusal() {
  const files = [...$("nfe-files").files, ...["bom-file", "inputs-file", "prices-file"].map((id) => $(id).files[0])]
    .filter(Boolean);
  const total = files.reduce((sum, file) => sum + file.size, 0);
  if (!largestFile || total <= largestFile.compute) return null;
  return "As notas e as tabelas do cálculo têm " + sizeText(total) + " juntas, mais do que a página aceita (" +
         sizeText(largestFile.compute) + "): use o programa corvella na linha de comando.";
}

$("compute-form").addEventListener("submit", async (event) => {
  event.preventDefault();
  if (running || !engineReady) return;
  const refusal = computeFilesRefusal();
  if (refusal) {
    $("compute-result").hidden = true;
    showFailure(refusal);
    return;
  }
  running = true;
  updateButton();
  $("compute-result").hidden = true;
  delete $("compute-result").dataset.exitCode;
  saveCompany();
  try {
    const invoices = [];
    for (const file of $("nfe-files").files) {
      invoices.push({name: safeFileName(file.name), bytes: await file.arrayBuffer()});
    }
    const [bom, inputs, prices] = await Promise.all(
      ["bom-file", "inputs-file", "prices-file"].map((id) => optionalTable(id)));
    const transfers = [...invoices.map((invoice) => invoice.bytes), ...[bom, inputs, prices].filter(Boolean)
      .map((table) => table.bytes)];
    worker.postMessage({type: "compute", invoices, bom, inputs, prices, month: $("compute-month").value,
                        cnpj: companyData().cnpj || "", language: navigator.language}, transfers);
  } catch (unreadable) {
    showFailure("Não foi possível ler os arquivos do cálculo: escolha-os de novo.");
    finishRun();
  }
});

restoreCompany();
updateButton();
