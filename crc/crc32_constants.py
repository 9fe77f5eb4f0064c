#!/usr/bin/env python3
"""Derives the constants of the carry-less-multiply CRC-32 (crc/crc32_clmul.cpp).

The CRC is the reflected CRC-32 of zlib (polynomial 0x04C11DB7). Folding a
block of B bits onto the next one multiplies it by x^B; the two halves of a
128-bit lane need x^(B+32) mod P and x^(B-32) mod P. Every constant is
reflected over 32 bits and moved up one bit, as the reflected domain wants.

    python3 crc/crc32_constants.py          prints the C++ lines
    python3 crc/crc32_constants.py --check FILE
                                                  exits 1 unless FILE holds them
"""
import sys

P = 0x104C11DB7  # x^32 + ... + 1, bits from x^0 up


def xpow_mod(n):
    """x^n mod P, as a polynomial of degree below 32."""
    r = 1
    for _ in range(n):
        r <<= 1
        if r & (1 << 32):
            r ^= P
    return r


def reflect(value, bits):
    return int(format(value, "0%db" % bits)[::-1], 2)


def folding(n):
    return reflect(xpow_mod(n), 32) << 1


def barrett_quotient():
    """floor(x^64 / P), 33 bits."""
    q, r = 0, 1 << 64
    for shift in range(32, -1, -1):
        if r & (1 << (32 + shift)):
            r ^= P << shift
            q |= 1 << shift
    return q


def constants():
    # (name, low 64 bits, high 64 bits, what it is)
    return [
        ("kFold2048", folding(2048 + 32), folding(2048 - 32),
         "x^(2048+32), x^(2048-32): four 512-bit registers onto the next four"),
        ("kFold512", folding(512 + 32), folding(512 - 32), "x^(512+32), x^(512-32): four lanes onto the next four"),
        ("kFold128", folding(128 + 32), folding(128 - 32), "x^(128+32), x^(128-32): one lane onto the next"),
        ("kFold64", folding(64), 0, "x^64: 96 bits to 64"),
        ("kBarrett", reflect(P, 33), reflect(barrett_quotient(), 33), "P' and floor(x^64 / P)': 64 bits to 32"),
    ]


def lines():
    out = []
    for name, low, high, what in constants():
        out.append("// %s" % what)
        out.append("alignas(16) constexpr uint64_t %s[2] = {0x%010x, 0x%010x};" % (name, low, high))
    return out


def main(argv):
    text = lines()
    if len(argv) == 3 and argv[1] == "--check":
        with open(argv[2], encoding="utf-8") as source:
            held = source.read()
        missing = [line for line in text if line not in held]
        for line in missing:
            print("%s lacks: %s" % (argv[2], line), file=sys.stderr)
        return 1 if missing else 0
    if len(argv) != 1:
        print(__doc__, file=sys.stderr)
        return 64
    print("\n".join(text))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
