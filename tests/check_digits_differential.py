"""Compares vCPF and vCNPJ with python-stdnum's CPF and CNPJ checks.

Bare numbers of the full length only: random ones (mostly wrong), valid ones,
and valid ones with one digit changed or two digits swapped. The only
differences allowed are the all-zero numbers, which the library accepts (their
check digits agree) and python-stdnum refuses.

Usage: check_digits_differential.py PATH_TO_LIBCORVELLA
"""
import ctypes
import random
import sys

from stdnum.br import cnpj, cpf


def load(path):
    library = ctypes.CDLL(path)
    for name in ("vCPF", "vCNPJ"):
        function = getattr(library, name)
        function.argtypes = [ctypes.c_char_p]
        function.restype = ctypes.c_uint8
    return library


def with_check_digits(body, calc):
    return body + calc(body)


def mutations(number, rng):
    digits = list(number)
    position = rng.randrange(len(digits))
    changed = digits.copy()
    changed[position] = str((int(changed[position]) + rng.randrange(1, 10)) % 10)
    yield "".join(changed)
    i, j = rng.sample(range(len(digits)), 2)
    swapped = digits.copy()
    swapped[i], swapped[j] = swapped[j], swapped[i]
    yield "".join(swapped)


def candidates(length, calc, rng, count):
    for _ in range(count):
        yield "".join(rng.choice("0123456789") for _ in range(length))
        valid = with_check_digits("".join(rng.choice("0123456789") for _ in range(length - 2)), calc)
        yield valid
        yield from mutations(valid, rng)
    # Numbers with few distinct digits find weight-table mistakes quickly.
    for digit in "0123456789":
        yield with_check_digits(digit * (length - 2), calc)


def compare(name, ours, theirs, numbers, allowed):
    disagreements = []
    checked = 0
    for number in numbers:
        checked += 1
        mine = bool(ours(number.encode()))
        reference = theirs(number)
        if mine != reference and number not in allowed:
            disagreements.append((number, mine, reference))
    for number, mine, reference in disagreements[:20]:
        print(f"{name} {number}: library {mine}, python-stdnum {reference}")
    print(f"{name}: {checked} numbers, {len(disagreements)} unexpected disagreements")
    return not disagreements


def main():
    library = load(sys.argv[1])
    rng = random.Random(20261215)
    cpf_ok = compare("vCPF", library.vCPF, cpf.is_valid,
                     candidates(11, cpf._calc_check_digits, rng, 5000), {"0" * 11})
    cnpj_ok = compare("vCNPJ", library.vCNPJ, cnpj.is_valid,
                      candidates(14, cnpj.calc_check_digits, rng, 5000), {"0" * 14})
    # The allowed differences are real differences, not accidents.
    assert library.vCPF(b"0" * 11) == 1 and not cpf.is_valid("0" * 11)
    assert library.vCNPJ(b"0" * 14) == 1 and not cnpj.is_valid("0" * 14)
    return 0 if cpf_ok and cnpj_ok else 1


if __name__ == "__main__":
    sys.exit(main())
