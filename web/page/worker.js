// Runs the engine (the command line compiled to WebAssembly) off the page's
// thread: a run of "generate", or the list of a workbook's sheets. Each
// request gets a fresh engine: its in-memory file system holds the
// spreadsheet, the built-in reference tables and the output folder, and
// nothing of one request is left for the next.
"use strict";

importScripts("files.js", "corvella-engine.js");

// The command line's option for each company field of the form.
const COMPANY_OPTIONS = {
  cnpj: "--cnpj", name: "--name", state_registration: "--state-registration", address: "--address",
  cep: "--cep", municipality: "--municipality", uf: "--uf", layout: "--layout",
};
// A progress line of the engine's ("--progress lines" with "--messages
// json"): an object of level "progress" naming its phase and percent.
function progressOf(line) {
  if (!line.startsWith('{"level":"progress"')) return null;
  try {
    const object = JSON.parse(line);
    return {phase: object.text, percent: Number(object.percent)};
  } catch (error) {
    return null;
  }
}

// The spreadsheet is read from the engine's current folder under its own
// name, so that messages name it as the user knows it. The engine's
// messages come as data (one JSON object a line), whatever their language.
function argumentsFor(request) {
  const args = ["generate", request.fileName, "--input", "/reference", "--output", "/out",
                "--encoding", request.encoding, "--decimal-separator", request.decimal, "--progress", "lines",
                "--messages", "json"];
  if (request.sheet) args.push("--sheet", request.sheet);
  if (request.history) args.push("--history", HISTORY_FILE);
  for (const [field, option] of Object.entries(COMPANY_OPTIONS)) {
    const value = (request.company[field] || "").trim();
    if (value !== "") args.push(option, value);
  }
  return args;
}

// The returned file made fci-itens.csv; its numbers added to the history
// (the one dropped in, or a new one).
function returnArguments(request) {
  return ["return", request.fileName, "--output", "/out", "--history", HISTORY_FILE, "--messages", "json"];
}

function putFile(engine, path, bytes) {
  const data = engine._malloc(Math.max(bytes.length, 1));
  engine.HEAPU8.set(bytes, data);
  const result = engine.ccall("corvella_web_put_file", "number", ["string", "number", "number"],
                              [path, data, bytes.length]);
  engine._free(data);
  if (result !== 0) throw new Error("não foi possível guardar " + path);
}

// The output files the run wrote, as bytes, and the history it updated.
function readOutputs(engine, withHistory) {
  const files = {};
  for (const {name} of OUTPUT_FILES) {
    const bytes = readFile(engine, "/out/" + name);
    if (bytes) files[name] = bytes;
  }
  if (withHistory) {
    const history = readFile(engine, "/in/" + HISTORY_FILE);
    if (history) files[HISTORY_FILE] = history;
  }
  return files;
}

// "pt-BR" -> "pt_BR.UTF-8", the form the engine's C library reads.
function localeName(language) {
  const tag = String(language || "").replace(/[^A-Za-z0-9-]/g, "");
  return tag === "" ? "C" : tag.replace("-", "_") + ".UTF-8";
}

// The page speaks Portuguese whatever the browser's language; the numbers
// of log.txt follow the browser's language, as the library follows the
// regional settings of a computer.
function setLanguage(engine, browserLanguage) {
  engine.ENV.LC_MESSAGES = "pt_BR.UTF-8";
  engine.ENV.LC_NUMERIC = localeName(browserLanguage);
}

// A fresh engine with the spreadsheet in its current folder; its lines on
// stdout and stderr go to the given functions.
async function engineWith(request, print, printErr) {
  const engine = await createCorvellaEngine({
    preRun: [(module) => setLanguage(module, request.language)],
    print,
    printErr,
  });
  engine.FS.mkdir("/in");
  putFile(engine, "/in/" + request.fileName, new Uint8Array(request.items));
  if (request.history) putFile(engine, "/in/" + HISTORY_FILE, new Uint8Array(request.history));
  engine.FS.chdir("/in");
  return engine;
}

// A file of the engine's, as bytes; nothing when it was not written.
function readFile(engine, path) {
  const size = engine.ccall("corvella_web_file_size", "number", ["string"], [path]);
  if (size < 0) return null;
  const data = engine._malloc(Math.max(size, 1));
  const result = engine.ccall("corvella_web_get_file", "number", ["string", "number", "number"],
                              [path, data, size]);
  const bytes = result === 0 ? engine.HEAPU8.slice(data, data + size) : null;
  engine._free(data);
  return bytes;
}

// The invoices, the bill of materials and the optional tables in the
// engine's folder; the company's CNPJ as a company file of one line.
function computeArguments(engine, request) {
  // In the order of their names, as the command line reads a folder (the
  // working lists the invoice lines in that order); the number keeps two
  // files of the same name apart.
  engine.FS.mkdir("/in/notas");
  const byName = [...request.invoices].sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
  byName.forEach(({name, bytes}, index) => putFile(engine, "/in/notas/" + String(index).padStart(6, "0") + "-" +
                                                   name, new Uint8Array(bytes)));
  const cnpj = String(request.cnpj).replace(/[\r\n]/g, " ");
  putFile(engine, "/in/empresa.ini", new TextEncoder().encode("cnpj = " + cnpj + "\n"));
  engine.FS.mkdir("/in/tabelas");
  const args = ["compute", "--month", request.month, "--company", "/in/empresa.ini", "--nfe", "/in/notas",
                "--output", "/out", "--messages", "json"];
  for (const [option, table] of [["--bom", request.bom], ["--inputs", request.inputs], ["--prices", request.prices]]) {
    if (!table) continue;
    const path = "/in/tabelas/" + option.slice(2) + "-" + table.name;
    putFile(engine, path, new Uint8Array(table.bytes));
    args.push(option, path);
  }
  return args;
}

async function compute(request) {
  const stdout = [];
  const stderr = [];
  const engine = await createCorvellaEngine({
    preRun: [(module) => setLanguage(module, request.language)],
    print: (line) => stdout.push(line),
    printErr: (line) => stderr.push(line),
  });
  engine.FS.mkdir("/in");
  const code = engine.callMain(computeArguments(engine, request));
  const files = {};
  for (const name of ["itens.csv", "calculo-fci.xlsx"]) {
    const bytes = readFile(engine, "/out/" + name);
    if (bytes) files[name] = bytes;
  }
  postMessage({type: "computed", code, stdout: stdout.join("\n"), stderr: stderr.join("\n"), files},
              Object.values(files).map((bytes) => bytes.buffer));
}

async function run(request) {
  const stdout = [];
  const stderr = [];
  const engine = await engineWith(request, (line) => stdout.push(line), (line) => {
    const progress = progressOf(line);
    if (progress) {
      postMessage({type: "progress", phase: progress.phase, percent: progress.percent});
    } else {
      stderr.push(line);
    }
  });
  const started = performance.now();
  const code = engine.callMain(request.type === "return" ? returnArguments(request) : argumentsFor(request));
  const milliseconds = performance.now() - started;
  const files = readOutputs(engine, request.type === "return");
  postMessage({
    type: request.type === "return" ? "returned" : "done", code, milliseconds, stdout: stdout.join("\n"), stderr: stderr.join("\n"), files,
    memoryBytes: engine.HEAPU8.length,
  }, Object.values(files).map((bytes) => bytes.buffer));
}

// A workbook's sheets, in its order ("corvella sheets"); none when the
// engine cannot read it (the run of "Gerar" then says why).
async function listSheets(request) {
  const names = [];
  const engine = await engineWith(request, (line) => names.push(line), () => {});
  const code = engine.callMain(["sheets", request.fileName]);
  postMessage({type: "sheets", token: request.token, sheets: code === 0 ? names.filter((name) => name !== "") : []});
}

onmessage = (event) => {
  const request = event.data;
  if (request.type === "sheets") {
    listSheets(request).catch(() => postMessage({type: "sheets", token: request.token, sheets: []}));
  } else if (request.type === "compute") {
    compute(request).catch((error) => postMessage({type: "failed", message: String(error)}));
  } else {
    run(request).catch((error) => postMessage({type: "failed", message: String(error)}));
  }
};

// Ready once the engine can be made: the page then allows "Gerar".
createCorvellaEngine({print: () => {}, printErr: () => {}})
  .then((engine) => postMessage({
    type: "ready",
    largestFile: Object.fromEntries(["items", "returned", "history", "compute"].map(
      (kind, index) => [kind, engine.ccall("corvella_web_largest_file", "number", ["number"], [index])])),
  }))
  .catch((error) => postMessage({type: "failed", message: String(error)}));
