"""ctypes binding of the Corvella library (writes the Brazilian FCI tax file).

    import corvella
    fci = corvella.load("/usr/local/lib/libcorvella.so")   # or corvella.dll
    fci.Inicia_FCI("/tmp/out", "/opt/fci/reference")
    ...

Text arguments are NUL-terminated 8-bit strings: pass bytes, or str, which
is encoded as Windows-1252; None is the empty text. The two folders of
Inicia_FCI (and the file of Le_Retorno_FCI) are paths: str, bytes or
os.PathLike, encoded as the file system does (os.fsencode), so that an
accented folder is found. Writers and Inicia_FCI
return 0 or -1; validators return True or False (the C result is one byte).
"""

import ctypes
import os
import sys

_IS_WINDOWS_X86 = sys.platform == "win32" and ctypes.sizeof(ctypes.c_void_p) == 4

# 32-bit corvella.dll uses __stdcall; everywhere else the C convention.
_Library = ctypes.WinDLL if _IS_WINDOWS_X86 else ctypes.CDLL
_FUNCTYPE = ctypes.WINFUNCTYPE if _IS_WINDOWS_X86 else ctypes.CFUNCTYPE

# void handler(const char *text, void *context)
MessageHandler = _FUNCTYPE(None, ctypes.c_char_p, ctypes.c_void_p)
# void handler(const char *code, int32_t result, const char *entry, void *context)
DiagnosticsHandler = _FUNCTYPE(None, ctypes.c_char_p, ctypes.c_int32, ctypes.c_char_p, ctypes.c_void_p)
# void handler(description, ncm, itemCode, gtin, unit, outputValue, importedValue, coefficient,
#              fciNumber, int32_t line, void *context)
ReturnedItemHandler = _FUNCTYPE(None, *([ctypes.c_char_p] * 9), ctypes.c_int32, ctypes.c_void_p)


class Text(ctypes.c_char_p):
    """A text parameter: bytes as they are, str as Windows-1252, None as NULL."""

    @classmethod
    def from_param(cls, value):
        if isinstance(value, str):
            value = value.encode("cp1252")
        return ctypes.c_char_p.from_param(value)


class Path(ctypes.c_char_p):
    """A folder parameter: str, bytes or os.PathLike in the file system's
    encoding (os.fsencode), None as NULL."""

    @classmethod
    def from_param(cls, value):
        if value is not None:
            value = os.fsencode(value)
        return ctypes.c_char_p.from_param(value)


_I32 = ctypes.c_int32
_BOOL = ctypes.c_bool  # one byte, 0 or 1, like the library's uint8_t

# export name: number of text arguments
_WRITERS = {
    "Registro0000": 3, "Registro0001": 1, "Registro0010": 7, "Registro0990": 0,
    "Registro5001": 0, "Registro5020": 8, "Registro5990": 0, "Registro9001": 0,
    "Registro9900": 0, "Registro9990": 0, "Registro9999": 0,
}
_VALIDATORS = {
    "vCPF": 1, "vCNPJ": 1, "vUF": 1, "vCEP": 1, "vCod_Leiaute": 1, "vInd_tipo_transporte": 1,
    "vInd_origem_processo": 1, "vInd_origem": 1, "vInd_tipo_operacao": 1, "vMovimento": 1,
    "vInscEst": 2, "vCOD_CFOP": 1, "vCOD_NCM": 1, "vCOD_PAIS": 1, "vCod_Municipio": 1,
}


def _declare(library, name, restype, argtypes):
    function = getattr(library, name)
    function.restype = restype
    function.argtypes = argtypes


def load(path):
    """Loads the library at path and declares every export's prototype."""
    library = _Library(path)
    _declare(library, "Inicia_FCI", _I32, [Path, Path])
    _declare(library, "Finaliza_FCI", None, [])
    _declare(library, "Trata_FCI", None, [Text])
    _declare(library, "Info_Versao", _I32, [])
    _declare(library, "Define_Mensagens_FCI", None, [MessageHandler, ctypes.c_void_p])
    _declare(library, "Define_Diagnosticos_FCI", None, [DiagnosticsHandler, ctypes.c_void_p])
    _declare(library, "Le_Retorno_FCI", _I32, [Path, ReturnedItemHandler, ctypes.c_void_p])
    _declare(library, "Origem_FCI", _I32, [Text])
    for name, count in _WRITERS.items():
        _declare(library, name, _I32, [Text] * count)
    for name, count in _VALIDATORS.items():
        _declare(library, name, _BOOL, [Text] * count)
    return library


RETURNED_ITEM_FIELDS = ("description", "ncm", "item_code", "gtin", "unit", "output_value", "imported_value",
                        "coefficient")


def returned_items(library, path):
    """The items of a returned FCI file (Le_Retorno_FCI), in file order: one
    dict each with the eight fields of RETURNED_ITEM_FIELDS (bytes,
    Windows-1252), "fci_number" (str, upper case) and "line" (int). None
    when the library refused the file: its message, naming the line, went to
    the message handler."""
    items = []

    def collect(*arguments):
        texts, line = arguments[:9], arguments[9]
        item = dict(zip(RETURNED_ITEM_FIELDS, (text or b"" for text in texts[:8])))
        item["fci_number"] = (texts[8] or b"").decode("ascii")
        item["line"] = line
        items.append(item)

    status = library.Le_Retorno_FCI(path, ReturnedItemHandler(collect), None)
    return items if status == 0 else None


class MessageCollector:
    """Routes the library's messages into a list (Windows-1252 bytes).

    Keep the collector alive while it is installed: ctypes frees the
    callback when its object goes away."""

    def __init__(self, library):
        self.messages = []
        self._callback = MessageHandler(lambda text, _context: self.messages.append(text or b""))
        self._library = library
        library.Define_Mensagens_FCI(self._callback, None)

    def close(self):
        """Restores the library's default message route."""
        self._library.Define_Mensagens_FCI(MessageHandler(), None)


class DiagnosticsCollector:
    """Collects every entry the library writes to erro.txt, as tuples
    (code, result, entry) of bytes, int and bytes (Windows-1252, lines joined
    by CR LF): why each record was rejected or observed.

    Keep the collector alive while it is installed."""

    def __init__(self, library):
        self.entries = []
        self._callback = DiagnosticsHandler(
            lambda code, result, entry, _context: self.entries.append((code or b"", result, entry or b"")))
        self._library = library
        library.Define_Diagnosticos_FCI(self._callback, None)

    def close(self):
        """Stops handing entries to the collector."""
        self._library.Define_Diagnosticos_FCI(DiagnosticsHandler(), None)
