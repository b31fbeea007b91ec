#!/usr/bin/env python3
"""Differential test of the text helpers against Python's own str methods.

Usage: quoted_differential.py PATH_OF_QUOTED_PROBE

Texts sent to the probe, all in one run over a pipe:
  * every code point of planes 0, 1 and 14 on its own (planes 2 and 3 hold
    CJK ideographs and unassigned code points, 4-13 are all unassigned and
    15-16 all private use; the random texts sample them);
  * 20,000 random texts drawn with a fixed seed from ASCII, quotes, backslashes,
    control and C1 characters, format characters, private-use and unassigned
    code points, Polish letters, white space of all kinds, other letters and
    astral characters; one in ten also carries bytes that are not UTF-8.

Python's view of a text is its bytes decoded with "surrogateescape", the model
the helpers use for such bytes. Expected results: repr() for quoted, strip()
for trim, upper()/lower(), len() for the count and s[:len(s) // 2] for the
prefix. A text holding a code point whose general category differs between
Python's unicodedata and utf8proc (different Unicode versions) is left out of
the quoted and case comparisons, and one with a capital sigma out of the lower
case comparison (to_lower has no final-sigma rule).
Exit status 1 on any mismatch.
"""

import itertools
import random
import subprocess
import sys
import unicodedata

SEED = 20240611
RANDOM_TEXTS = 20_000
SHOWN_MISMATCHES = 15

SWEEP_RANGES = [(0x0, 0x1FFFF), (0xE0000, 0xEFFFF)]


def all_code_points():
    return itertools.chain(range(0xD800), range(0xE000, 0x110000))


def sweep_texts():
    for first, last in SWEEP_RANGES:
        for code_point in range(first, last + 1):
            if not 0xD800 <= code_point <= 0xDFFF:
                yield chr(code_point).encode("utf-8")


def character_pools():
    """Lists of code points to draw the random texts from."""
    by_category = {}
    for code_point in all_code_points():
        by_category.setdefault(unicodedata.category(chr(code_point)), []).append(code_point)
    return {
        "ascii": list(range(0x20, 0x7F)),
        "quote": [ord("'"), ord('"'), ord("\\")],
        "control": list(range(0x20)) + [0x7F],
        "c1": list(range(0x80, 0xA0)),
        "format": by_category["Cf"],
        "private": by_category["Co"],
        "unassigned": by_category["Cn"],
        "polish": [ord(c) for c in "aąbcćdeęfghijklłmnńoóprsśtuwyzźżAĄBCĆDEĘFGHIJKLŁMNŃOÓPRSŚTUWYZŹŻ"],
        "space": [c for c in range(0x3001) if chr(c).isspace()] + [0x200B, 0x180E, 0xFEFF, 0x2060],
        "letter": by_category["Lu"] + by_category["Ll"] + by_category["Lt"],
        "astral": [c for category, code_points in by_category.items() if category not in ("Cn", "Co")
                   for c in code_points if c > 0xFFFF],
        "separator": [0x2028, 0x2029, 0xA0, 0x3000, 0x202F],
    }


# Byte runs that are not UTF-8: stray continuation bytes, truncated, overlong and
# surrogate sequences, values above U+10FFFF and bytes that never occur.
BROKEN_BYTES = [b"\x80", b"\xbf", b"\xc0\xaf", b"\xc1\xbf", b"\xe0\x80\xaf", b"\xed\xa0\x80",
                b"\xed\xbf\xbf", b"\xf0\x8f\xbf\xbf", b"\xf4\x90\x80\x80", b"\xf5\x80\x80\x80",
                b"\xf8", b"\xff", b"\xfe", b"\xc3", b"\xe2\x82", b"\xf0\x9f\x98", b"\xc5\x82\x82"]


def random_texts(rng, pools):
    kinds = list(pools)
    spaces = pools["space"]
    for _ in range(RANDOM_TEXTS):
        chosen_kinds = rng.sample(kinds, rng.randint(1, 4))
        length = rng.choice([0, 1, 2, 3, 5, 8, 13, 30])
        text = "".join(chr(rng.choice(pools[rng.choice(chosen_kinds)])) for _ in range(length))
        if rng.random() < 0.3:  # white space at the ends, where trimming acts
            text = (chr(rng.choice(spaces)) * rng.randint(1, 3) + text
                    + chr(rng.choice(spaces)) * rng.randint(0, 3))
        data = text.encode("utf-8")
        if rng.random() < 0.1:
            parts = [data[:len(data) // 2], data[len(data) // 2:]]
            data = rng.choice(BROKEN_BYTES).join(parts) + rng.choice([b"", rng.choice(BROKEN_BYTES)])
        yield data


def run_probe(probe, texts):
    request = "".join(data.hex() + "\n" for data in texts)
    finished = subprocess.run([probe], input=request, capture_output=True, text=True, check=False)
    if finished.returncode != 0:
        sys.exit(f"probe failed with status {finished.returncode}: {finished.stderr}")
    lines = finished.stdout.splitlines()
    if len(lines) != len(texts):
        sys.exit(f"probe answered {len(lines)} lines for {len(texts)} texts")
    return lines


def from_field(field):
    return b"" if field == "-" else bytes.fromhex(field)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    rng = random.Random(SEED)
    pools = character_pools()
    texts = list(sweep_texts()) + list(random_texts(rng, pools))
    lines = run_probe(sys.argv[1], texts)

    mismatches = []
    compared = {"quoted": 0, "trim": 0, "upper": 0, "lower": 0}
    version_skips = 0

    def check(what, data, expected, actual):
        if expected != actual:
            mismatches.append(f"{what} of {data!r}: expected {expected!r}, probe gave {actual!r}")

    for data, line in zip(texts, lines):
        fields = line.split(" ")
        if len(fields) != 7:
            mismatches.append(f"answer for {data!r} is not 7 fields: {line!r}")
            continue
        quoted, trimmed, upper, lower, prefix, count, categories = fields
        text = data.decode("utf-8", "surrogateescape")
        check("count", data, len(text), int(count))
        check("prefix", data, text[:len(text) // 2].encode("utf-8", "surrogateescape"), from_field(prefix))
        check("trim", data, text.strip().encode("utf-8", "surrogateescape"), from_field(trimmed))
        compared["trim"] += 1
        python_categories = "".join(map(unicodedata.category, text)) or "-"
        if len(categories) != len(python_categories):
            mismatches.append(f"categories of {data!r}: probe decoded {categories}")
            continue
        if categories != python_categories:
            version_skips += 1
            continue
        check("quoted", data, repr(text).encode("utf-8"), from_field(quoted))
        compared["quoted"] += 1
        check("upper", data, text.upper().encode("utf-8", "surrogateescape"), from_field(upper))
        compared["upper"] += 1
        if "\u03a3" not in text:
            check("lower", data, text.lower().encode("utf-8", "surrogateescape"), from_field(lower))
            compared["lower"] += 1

    print(f"texts: {len(texts)} ({len(texts) - RANDOM_TEXTS} single code points, {RANDOM_TEXTS} random); "
          f"Python Unicode {unicodedata.unidata_version}")
    print("compared: " + ", ".join(f"{name} {n}" for name, n in compared.items())
          + f"; left out for a category that differs in utf8proc: {version_skips}")
    for mismatch in mismatches[:SHOWN_MISMATCHES]:
        print("MISMATCH " + mismatch)
    if mismatches:
        print(f"{len(mismatches)} mismatches")
        return 1
    print("no mismatches")
    return 0


if __name__ == "__main__":
    sys.exit(main())
