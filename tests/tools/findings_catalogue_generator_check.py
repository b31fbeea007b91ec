#!/usr/bin/env python3
"""The generator of the finding codes refuses a table it cannot trust, naming the fault.

Usage: findings_catalogue_generator_check.py GENERATOR

Each broken table must end the generator with status 1, a message naming the fault and no
header written; a sound table gives one constant per row, the code kept in its own letters.
Exit status 1 on any failure.
"""

import os
import subprocess
import sys
import tempfile

HEADING = "code\tlevel\tcategory\tmessage\texplanation\torigin"
ROW = "BRAK_PLIKU\terror\tPLIK\tNie mozna odczytac pliku XML: {powód}\tPlik jest nieczytelny; sprawdź ścieżkę.\tpipeline"
EITHER = "BŁĄD_RÓŻNY\teither\tHIERARCHIA ZOIS\tKonto {konto}.¦Konto {konto}, drugi wzór.\tObjaśnienie.\taccounting"

BROKEN = {
    "no heading": ([ROW], "heading"),
    "a row short of a cell": ([HEADING, "BRAK_PLIKU\terror\tPLIK\tKomunikat\tpipeline"], "5 cells instead of 6"),
    "a code twice": ([HEADING, ROW, ROW], "already in the table"),
    "an unknown level": ([HEADING, ROW.replace("\terror\t", "\tfatal\t")], "the level is one of"),
    "an unknown origin": ([HEADING, ROW.replace("\tpipeline", "\tplatform")], "the origin is one of"),
    "an empty explanation": ([HEADING, ROW.replace("Plik jest nieczytelny; sprawdź ścieżkę.", "")],
                             "the explanation is empty"),
    "a code in small letters": ([HEADING, ROW.replace("BRAK_PLIKU", "brak_pliku")], "capital letters"),
    "two codes with one C++ name": ([HEADING, ROW, ROW.replace("BRAK_PLIKU", "BRĄK_PLIKU")], "same name in C++"),
}


def generate(work, lines):
    table = os.path.join(work, "table.tsv")
    header = os.path.join(work, "finding_codes.h")
    if os.path.exists(header):
        os.remove(header)
    with open(table, "w", encoding="utf-8") as handle:
        handle.write("\n".join(lines) + "\n")
    run = subprocess.run([sys.executable, GENERATOR, table, "--header", header], capture_output=True, text=True)
    text = None
    if os.path.exists(header):
        with open(header, encoding="utf-8") as handle:
            text = handle.read()
    return run, text


def main():
    failures = []
    with tempfile.TemporaryDirectory() as work:
        for label, (lines, fault) in BROKEN.items():
            run, header = generate(work, lines)
            if run.returncode != 1 or fault not in run.stderr or header is not None:
                failures.append(f"{label}: status {run.returncode}, header written: {header is not None}, "
                                f"message {run.stderr.strip()!r}")
        run, header = generate(work, [HEADING, ROW, EITHER])
        expected = [
            'static constexpr FindingKind BRAK_PLIKU{"BRAK_PLIKU", LevelRule::error, "PLIK"};',
            'static constexpr FindingKind BLAD_ROZNY{"BŁĄD_RÓŻNY", LevelRule::either, "HIERARCHIA ZOIS"};',
        ]
        if run.returncode != 0 or header is None or any(line not in header for line in expected):
            failures.append(f"sound table: status {run.returncode}, {run.stderr.strip()!r}, header {header!r}")
    for failure in failures:
        print("FAIL: " + failure)
    return 1 if failures else 0


if __name__ == "__main__":
    GENERATOR = sys.argv[1]
    sys.exit(main())
