"""Corvella: writes the Brazilian FCI tax file (Ficha de Conteúdo de Importação).

The library this package carries, in the way Python code uses things::

    import corvella

    with corvella.Session("out", "reference") as fci:
        fci.record_0000(cnpj="47318562000141", name="Metalúrgica Ltda", layout_version="1.0")
        ...
        fci.record_5020(description="Motor", ncm="84073490", item_code="A-1", gtin="", unit="UN",
                        output_value="100,00", imported_value="38,00", coefficient="38,00")
        ...
    # the session ended here (also on an exception): FCI.txt, erro.txt, log.txt are written

Texts are ``str`` (sent as Windows-1252, as the library expects) or ``bytes``;
paths are ``str`` or ``os.PathLike``. A start the library refuses raises
``StartRefused``; a line that could not be written raises ``WriteFailed``.
A record the library rejects is no exception: its writer returns ``False``
and its reasons are in ``Session.diagnostics``.

The raw exports stay available: ``corvella.load()`` gives the ctypes
library with every export declared (``corvella.binding`` documents them).
"""

from __future__ import annotations

import os
import pathlib
import sys
from dataclasses import dataclass
from typing import Callable, Iterator, List, Optional, Union

from . import binding

def _version() -> str:
    try:
        from importlib.metadata import version
        return version("corvella")
    except Exception:  # run from a source tree, not installed
        return "unknown"


__version__ = _version()

__all__ = [
    "load", "Session", "Diagnostic", "ReturnedItem", "CorvellaError", "StartRefused", "WriteFailed",
    "returned_items", "origin_code", "binding", "__version__",
]

Text = Union[str, bytes, None]
PathLike = Union[str, bytes, "os.PathLike[str]"]

_LIBRARY_NAMES = {"win32": "corvella.dll", "darwin": "libcorvella.dylib"}
_loaded = {}


def _carried_library() -> pathlib.Path:
    name = _LIBRARY_NAMES.get(sys.platform, "libcorvella.so.3")
    return pathlib.Path(__file__).with_name(name)


def load(path: Optional[PathLike] = None):
    """The library with every export declared (ctypes). Without a path, the
    one this package carries; loaded once per path."""
    target = os.fsdecode(path) if path is not None else str(_carried_library())
    if target not in _loaded:
        _loaded[target] = binding.load(target)
    return _loaded[target]


class CorvellaError(Exception):
    """Something the library could not do; the message is its own."""


class StartRefused(CorvellaError):
    """Inicia_FCI refused the session: a missing folder or reference table,
    an output folder in use, or a session already open."""


class WriteFailed(CorvellaError):
    """A record's line could not be written to FCI.txt (a full disk, a file
    that went away); the file holds every line before it whole."""


@dataclass(frozen=True)
class Diagnostic:
    """An entry the library wrote to erro.txt: the record's code ("" for the
    notices at the start), the writer's result (0 written with observations,
    -1 rejected) and the entry's text."""
    code: str
    result: int
    text: str


@dataclass(frozen=True)
class ReturnedItem:
    """One item of a returned FCI file, with its FCI control number."""
    description: str
    ncm: str
    item_code: str
    gtin: str
    unit: str
    output_value: str
    imported_value: str
    coefficient: str
    fci_number: str
    line: int


def _text(value: bytes) -> str:
    return (value or b"").decode("cp1252", errors="replace")


_WRITE_FAILURE = "Erro ao tentar escrever"


class Session:
    """One FCI file: opened with ``with`` (or ``start()``), written record by
    record, ended on leaving the block, also when it is left by an
    exception.

    ``on_diagnostic`` is called with each ``Diagnostic`` as it comes; they
    are all kept in ``diagnostics`` too. ``messages`` keeps the library's
    messages (which would otherwise go to stderr or a message box)."""

    def __init__(self, output: PathLike, reference: PathLike, *, library=None,
                 on_diagnostic: Optional[Callable[[Diagnostic], None]] = None) -> None:
        self.output = pathlib.Path(os.fsdecode(output))
        self.reference = pathlib.Path(os.fsdecode(reference))
        self.diagnostics: List[Diagnostic] = []
        self.messages: List[str] = []
        self._library = library if library is not None else load()
        self._on_diagnostic = on_diagnostic
        self._message_handler = binding.MessageHandler(self._message)
        self._diagnostics_handler = binding.DiagnosticsHandler(self._diagnostic)
        self._open = False

    # Handlers: the library calls them during its calls.
    def _message(self, text: bytes, _context) -> None:
        self.messages.append(_text(text))

    def _diagnostic(self, code: bytes, result: int, entry: bytes, _context) -> None:
        diagnostic = Diagnostic(_text(code), result, _text(entry))
        self.diagnostics.append(diagnostic)
        if self._on_diagnostic is not None:
            self._on_diagnostic(diagnostic)

    def start(self) -> "Session":
        """Opens the session (the output folder is created if missing);
        ``StartRefused`` with the library's message when it is refused."""
        library = self._library
        self.output.mkdir(parents=True, exist_ok=True)
        library.Define_Mensagens_FCI(self._message_handler, None)
        library.Define_Diagnosticos_FCI(self._diagnostics_handler, None)
        before = len(self.messages)
        status = library.Inicia_FCI(self.output, self.reference)
        if status != 0 or len(self.messages) > before:
            library.Define_Diagnosticos_FCI(binding.DiagnosticsHandler(), None)
            library.Define_Mensagens_FCI(binding.MessageHandler(), None)
            reason = self.messages[-1] if len(self.messages) > before else "a session is already open"
            raise StartRefused(reason)
        self._open = True
        return self

    def finish(self) -> None:
        """Ends the session: log.txt is written. Nothing when not open."""
        if not self._open:
            return
        self._open = False
        try:
            self._library.Finaliza_FCI()
        finally:
            self._library.Define_Diagnosticos_FCI(binding.DiagnosticsHandler(), None)
            self._library.Define_Mensagens_FCI(binding.MessageHandler(), None)

    def __enter__(self) -> "Session":
        return self.start()

    def __exit__(self, *exception) -> None:
        self.finish()

    def _write(self, writer: str, *texts: Text) -> bool:
        if not self._open:
            raise CorvellaError("the session is not open")
        before = len(self.messages)
        status = getattr(self._library, writer)(*texts)
        failed = [m for m in self.messages[before:] if _WRITE_FAILURE in m]
        if failed:
            raise WriteFailed(failed[-1])
        return status == 0

    # The writers, in file order. Each returns True when its record's line
    # is whole in FCI.txt, False when the library rejected it (see
    # diagnostics).
    def record_0000(self, cnpj: Text, name: Text, layout_version: Text = "1.0") -> bool:
        """Opening of the file: the taxpayer's CNPJ and name, the layout version."""
        return self._write("Registro0000", cnpj, name, layout_version)

    def record_0001(self, text: Text) -> bool:
        """Opening of block 0, with its free text."""
        return self._write("Registro0001", text)

    def record_0010(self, cnpj: Text, name: Text, state_registration: Text, address: Text, cep: Text,
                    municipality: Text, uf: Text) -> bool:
        """The establishment."""
        return self._write("Registro0010", cnpj, name, state_registration, address, cep, municipality, uf)

    def record_0990(self) -> bool:
        """Closing of block 0."""
        return self._write("Registro0990")

    def record_5001(self) -> bool:
        """Opening of block 5."""
        return self._write("Registro5001")

    def record_5020(self, description: Text, ncm: Text, item_code: Text, gtin: Text, unit: Text,
                    output_value: Text, imported_value: Text, coefficient: Text) -> bool:
        """One item (values with "," as the decimal separator)."""
        return self._write("Registro5020", description, ncm, item_code, gtin, unit, output_value,
                           imported_value, coefficient)

    def record_5990(self) -> bool:
        """Closing of block 5."""
        return self._write("Registro5990")

    def record_9001(self) -> bool:
        """Opening of block 9."""
        return self._write("Registro9001")

    def record_9900(self) -> bool:
        """The register of record types."""
        return self._write("Registro9900")

    def record_9990(self) -> bool:
        """Closing of block 9."""
        return self._write("Registro9990")

    def record_9999(self) -> bool:
        """Closing of the file."""
        return self._write("Registro9999")

    def close_blocks(self) -> bool:
        """Block 5's closing and block 9 whole (5990, 9001, 9900, 9990, 9999):
        True when every one was written."""
        return all([self.record_5990(), self.record_9001(), self.record_9900(), self.record_9990(),
                    self.record_9999()])


def returned_items(path: PathLike, *, library=None) -> Iterator[ReturnedItem]:
    """The items of a returned FCI file, each with its FCI number (upper
    case); ``CorvellaError`` with the library's message (naming the line)
    when the file is refused."""
    library = library if library is not None else load()
    messages: List[str] = []
    handler = binding.MessageHandler(lambda text, _context: messages.append(_text(text)))
    library.Define_Mensagens_FCI(handler, None)
    try:
        items = binding.returned_items(library, path)
    finally:
        library.Define_Mensagens_FCI(binding.MessageHandler(), None)
    if items is None:
        raise CorvellaError(messages[-1] if messages else "the returned file was refused")
    for item in items:
        yield ReturnedItem(*(_text(item[name]) for name in binding.RETURNED_ITEM_FIELDS),
                           fci_number=item["fci_number"], line=item["line"])


def origin_code(coefficient: Text, *, library=None) -> int:
    """The NF-e origin code (orig) of a coefficient ("38,01"): 5 up to 40 %,
    3 up to 70 %, 8 above; ``ValueError`` when it is no number."""
    library = library if library is not None else load()
    code = library.Origem_FCI(coefficient)
    if code < 0:
        raise ValueError("not a coefficient: %r" % (coefficient,))
    return code
