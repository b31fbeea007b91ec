#!/usr/bin/env python3
"""Compares the C++ Decimal (through decimal_probe) with Python's decimal module.

Usage: decimal_differential.py PATH_TO_DECIMAL_PROBE

Generates random cases from a fixed seed (and, when VELTRONA_DECIMAL_SEED is set,
as many again from that seed), computes the expected answer of each with Python's
decimal module in its default context, runs the probe once over a pipe with all
cases and compares the answers line by line. Exits with 1 on any difference.
"""

import decimal
import os
import random
import re
import subprocess
import sys

FIXED_SEED = 20240611
CASES_PER_SEED = 30000

# Python's default context, spelled out so that nothing else can change it.
CONTEXT = decimal.Context(prec=28, rounding=decimal.ROUND_HALF_EVEN, Emin=-999999, Emax=999999,
                          capitals=1, clamp=0, flags=[],
                          traps=[decimal.InvalidOperation, decimal.DivisionByZero, decimal.Overflow])

# The texts Decimal::parse reads; Python's Decimal() reads more (white space,
# underscores, NaN, Infinity, non-ASCII digits), which the C++ side refuses.
ACCEPTED_TEXT = re.compile(r"[+-]?([0-9]+(\.[0-9]*)?|\.[0-9]+)([eE][+-]?[0-9]+)?")

ETINY = -1000026
EMAX = 999999
# The furthest values Python's Decimal can hold.
TEXT_MAX_ADJUSTED = 999999999999999999
TEXT_MIN_EXPONENT = -1999999999999999997

REFUSED_TEXTS = [
    "", "+", "-", ".", "+.", "-.", "e", "e5", ".e5", "1e", "1e+", "1E-", "1.2.3", "1e1e1", "1e1.5",
    "--1", "+-1", "-+1", "1+", "0x1A", "1_000", "1_0.5", " 1", "1 ", "\t1", "1\t", "1 000", "1,5",
    "NaN", "nan", "-NaN", "sNaN", "NaN123", "Inf", "-inf", "Infinity", "+Infinity", "infinity",
    "\u0661\u0662", "\uff11", "1\u00a0", "\u00a01", "1\x00", "\x001", "\u22121", "1e\u0665",
    "0.5.", "..5", "5..", "1ee5", "1e+-5", "1d5", "1f", "0b1", "5%",
]
MUTATION_CHARS = [" ", "_", "\t", "x", ",", ".", "e", "E", "+", "-", "\u0663", "\uff15", "\u00a0", "\x00", "/", "'"]


def random_digits(rng, count):
    return "".join(rng.choice("0123456789") for _ in range(count))


def random_coefficient(rng):
    """A digit string of a chosen length class, sometimes with leading zeros."""
    kind = rng.random()
    if kind < 0.30:
        count = rng.randint(1, 4)
    elif kind < 0.55:
        count = rng.randint(5, 12)
    elif kind < 0.65:
        count = rng.randint(13, 27)
    elif kind < 0.80:
        count = rng.randint(28, 30)
    elif kind < 0.90:
        count = rng.randint(31, 40)
    else:
        count = rng.randint(41, 90)
    digits = str(rng.randint(1, 9)) + random_digits(rng, count - 1)
    if rng.random() < 0.05:
        digits = "0" * rng.randint(1, 3) + digits
    if rng.random() < 0.04:
        digits = "0" * rng.randint(1, 5)
    return digits


def random_exponent(rng, count):
    """An exponent for a coefficient of `count` digits, often near the context's edges."""
    kind = rng.random()
    if kind < 0.45:
        return rng.randint(-count - 3, 2)
    if kind < 0.60:
        return rng.randint(-40, 40)
    if kind < 0.70:
        return EMAX - count + 1 + rng.randint(-3, 2)   # adjusted exponent near Emax
    if kind < 0.80:
        return ETINY + rng.randint(-45, 25)            # near the subnormal floor
    if kind < 0.90:
        return rng.randint(-1100000, 1100000)
    if kind < 0.97:
        return rng.choice([-1, 1]) * rng.randint(10 ** 6, 10 ** 12)
    # At and just past the furthest values that can be held.
    return rng.choice([TEXT_MAX_ADJUSTED - count + 1 + rng.randint(-3, 1),
                       TEXT_MIN_EXPONENT + rng.randint(-1, 3)])


def render(rng, negative, digits, exponent):
    """Some text of the number (sign, digits, exponent) inside the accepted grammar."""
    count = len(digits)
    sign = "-" if negative else rng.choice(["", "", "+"])
    if -count <= exponent <= 0 and rng.random() < 0.7:
        point, written, with_exponent = count + exponent, 0, False
    else:
        point = rng.randint(0, count)
        written, with_exponent = exponent + (count - point), True
    if point == count:
        body = digits + rng.choice(["", "", "."])
    elif point == 0:
        body = rng.choice(["", "0"]) + "." + digits
    else:
        body = digits[:point] + "." + digits[point:]
    if with_exponent:
        exponent_sign = "-" if written < 0 else rng.choice(["", "+"])
        padding = "0" * rng.choice([0, 0, 0, 1, 3])
        body += rng.choice("eE") + exponent_sign + padding + str(abs(written))
    return sign + body


def random_number(rng):
    digits = random_coefficient(rng)
    return render(rng, rng.random() < 0.4, digits, random_exponent(rng, len(digits)))


def amount(rng):
    digits = str(rng.randint(0, 10 ** rng.randint(1, 12)))
    return render(rng, rng.random() < 0.3, digits, -rng.randint(0, 4))


def tie_pair(rng):
    """A 28-digit number and an addend that lands exactly on (or just off) half a unit."""
    digits = str(rng.randint(1, 9)) + random_digits(rng, 27)
    if rng.random() < 0.2:
        digits = "9" * 28
    exponent = rng.choice([rng.randint(-30, 10), EMAX - 27, ETINY + rng.randint(0, 3)])
    half = "5" + "0" * rng.randint(0, 5) + rng.choice(["", "", "1", "0001"])
    half_exponent = exponent - len(half)
    negative = rng.random() < 0.3
    return (render(rng, negative, digits, exponent),
            render(rng, negative if rng.random() < 0.8 else not negative, half, half_exponent))


def far_pair(rng):
    """Operands whose exponents lie far apart, so one only tips the rounding (or not)."""
    a_digits, b_digits = random_coefficient(rng), random_coefficient(rng)
    a_exponent = random_exponent(rng, len(a_digits))
    gap = rng.choice([rng.randint(25, 40), rng.randint(40, 200), rng.randint(10 ** 3, 10 ** 7), 10 ** 15])
    b_exponent = a_exponent - gap if rng.random() < 0.5 else a_exponent + gap
    b_exponent = max(min(b_exponent, TEXT_MAX_ADJUSTED - len(b_digits)), TEXT_MIN_EXPONENT)
    return (render(rng, rng.random() < 0.4, a_digits, a_exponent),
            render(rng, rng.random() < 0.4, b_digits, b_exponent))


def near_pair(rng):
    """Two numbers that are equal or nearly so: rescaled, or one digit changed."""
    digits = random_coefficient(rng)
    exponent = random_exponent(rng, len(digits))
    negative = rng.random() < 0.4
    zeros = rng.randint(0, 12)
    other_digits, other_exponent = digits + "0" * zeros, exponent - zeros
    if rng.random() < 0.4:
        place = rng.randrange(len(other_digits))
        other_digits = other_digits[:place] + rng.choice("0123456789") + other_digits[place + 1:]
    other_negative = negative if rng.random() < 0.85 else not negative
    return (render(rng, negative, digits, exponent),
            render(rng, other_negative, other_digits, other_exponent))


def zero_text(rng):
    return render(rng, rng.random() < 0.5, "0" * rng.randint(1, 3), random_exponent(rng, 1))


def operand_pair(rng):
    kind = rng.random()
    if kind < 0.25:
        return amount(rng), amount(rng)
    if kind < 0.40:
        return tie_pair(rng)
    if kind < 0.55:
        return far_pair(rng)
    if kind < 0.70:
        return near_pair(rng)
    if kind < 0.77:
        return zero_text(rng), random_number(rng) if rng.random() < 0.6 else zero_text(rng)
    return random_number(rng), random_number(rng)


def mutated_text(rng):
    text = random_number(rng) if rng.random() < 0.7 else amount(rng)
    place = rng.randint(0, len(text))
    if rng.random() < 0.8:
        return text[:place] + rng.choice(MUTATION_CHARS) + text[place:]
    return text[:place] + text[place + 1:]


def expected_parse(text):
    if not ACCEPTED_TEXT.fullmatch(text):
        return "INVALID"
    try:
        return str(decimal.Decimal(text))
    except decimal.InvalidOperation:
        return "INVALID"


def rounded(operation):
    try:
        return str(operation())
    except decimal.Overflow:
        return "OVERFLOW"


def make_case(rng):
    """One (line, expected answer), or None when the operands fall outside what can be held."""
    kind = rng.random()
    if kind < 0.12:
        text = rng.choice(REFUSED_TEXTS) if rng.random() < 0.25 else (
            mutated_text(rng) if rng.random() < 0.6 else random_number(rng))
        return "parse " + text, expected_parse(text)
    if kind < 0.20:
        operation, operands = rng.choice(["abs", "abs", "str", "neg"]), [random_number(rng)]
        if rng.random() < 0.2:
            operands = [zero_text(rng)]
    elif kind < 0.35:
        operation, operands = "cmp", list(operand_pair(rng))
    else:
        operation, operands = rng.choice(["add", "sub"]), list(operand_pair(rng))
    try:
        values = [decimal.Decimal(text) for text in operands]
    except decimal.InvalidOperation:
        return None
    a = values[0]
    b = values[1] if len(values) > 1 else None
    answers = {
        "add": lambda: rounded(lambda: a + b),
        "sub": lambda: rounded(lambda: a - b),
        "abs": lambda: rounded(lambda: abs(a)),
        "neg": lambda: str(a.copy_negate()),
        "str": lambda: str(a),
        "cmp": lambda: str((a > b) - (a < b)),
    }
    return " ".join([operation] + operands), answers[operation]()


def fixed_cases():
    """Hand-picked edges, and a few very long texts that must stay fast."""
    long_a = "7" + "0123456789" * 30000
    long_b = long_a[:-1] + "9"
    lines = [
        "add 10.00 -0.5", "sub 10.00 0.5", "add 100.00 5.5", "add 0.1 0.2", "add -0 -0", "add -0 0",
        "sub -0 0", "sub 0 0", "add 1234.56 -1234.56",
        "add 9.999999999999999999999999999E+999999 9.999999999999999999999999999E+999999",
        "add 9.999999999999999999999999999E+999999 5E+999971",
        "add 9.999999999999999999999999999E+999999 4.999E+999971",
        "sub -9.999999999999999999999999999E+999999 5E+999971",
        "add 1E+999999 0", "add 1E+1000000 0", "sub 1E+1000000 1E+1000000", "abs -1E+1000000",
        "add 1E-1000026 0", "add 1E-1000027 0", "add 5E-1000027 0", "add 15E-1000027 0",
        "add 25E-1000027 0", "add -1E-1000100 0", "add 0E-2000000 0", "add 0E+2000000 -0E+2000000",
        "add 1E+999999999999999999 1E-1999999999999999997", "add 0E-1000 1", "add 0E+1000 1",
        "parse " + long_a, "add " + long_a + " 1", "add " + long_a + "E-300000 -7",
        "cmp " + long_a + " " + long_b, "cmp " + long_a + "0E-1 " + long_a, "abs -" + long_b,
        "parse 1e" + "0" * 100000 + "7", "parse " + "0" * 100000 + "." + "0" * 100000 + "1",
    ]
    cases = []
    for line in lines:
        operation, _, rest = line.partition(" ")
        if operation == "parse":
            cases.append((line, expected_parse(rest)))
            continue
        values = [decimal.Decimal(text) for text in rest.split(" ")]
        a, b = values[0], values[-1]
        answer = {"add": lambda: rounded(lambda: a + b), "sub": lambda: rounded(lambda: a - b),
                  "abs": lambda: rounded(lambda: abs(a)),
                  "cmp": lambda: str((a > b) - (a < b))}[operation]()
        cases.append((line, answer))
    return cases


def random_cases(seed, count):
    rng = random.Random(seed)
    cases = []
    sums_again = []
    while len(cases) < count:
        case = make_case(rng)
        if case is not None:
            cases.append(case)
            # Every sum again through +=, which takes shortcuts of its own.
            if case[0].startswith("add "):
                sums_again.append(("addto " + case[0][len("add "):], case[1]))
    return cases + sums_again


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    decimal.setcontext(CONTEXT.copy())
    seeds = [FIXED_SEED]
    if os.environ.get("VELTRONA_DECIMAL_SEED"):
        seeds.append(int(os.environ["VELTRONA_DECIMAL_SEED"]))
    cases = fixed_cases()
    for seed in seeds:
        cases += random_cases(seed, CASES_PER_SEED)

    stdin = "".join(line + "\n" for line, _ in cases).encode("utf-8")
    result = subprocess.run([sys.argv[1]], input=stdin, capture_output=True, check=False)
    if result.returncode != 0:
        print(f"probe failed with status {result.returncode}: {result.stderr.decode(errors='replace')}")
        return 1
    answers = result.stdout.decode("utf-8", errors="replace").split("\n")[:-1]
    if len(answers) != len(cases):
        print(f"probe answered {len(answers)} lines for {len(cases)} cases")
        return 1

    mismatches = [(line, expected, got) for (line, expected), got in zip(cases, answers) if expected != got]
    for line, expected, got in mismatches[:15]:
        print(f"MISMATCH {ascii(line[:200])}\n  expected {expected[:200]}\n  got      {got[:200]}")
    operations = {}
    for line, _ in cases:
        operations[line.partition(" ")[0]] = operations.get(line.partition(" ")[0], 0) + 1
    summary = ", ".join(f"{name} {count}" for name, count in sorted(operations.items()))
    print(f"seeds {seeds}: {len(cases)} cases ({summary}), {len(mismatches)} mismatches")
    return 1 if mismatches else 0


if __name__ == "__main__":
    sys.exit(main())
