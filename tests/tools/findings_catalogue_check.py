#!/usr/bin/env python3
"""Every finding the real program writes is a row of the catalogue of finding codes.

Usage: findings_catalogue_check.py VELTRONA_BINARY SOURCE_DIR

Runs the terminal program with --json over every .xml under tests/data/ and examples/ (and the
seed documents of the validation's fuzz target), in a few runs: against the shipped official
schema, without a schema, last year's file beside this year's, the year in three files as a
series, and variants of the valid example with one fault each. Each finding of the files, of
the comparison with last year and of the series must carry a code of
model/findings_catalogue.tsv, with the level and the category of its row. Codes of the table
that no run emitted are printed for information only.
Exit status 1 on any failure.
"""

import glob
import json
import os
import subprocess
import sys
import tempfile

LEVEL_TEXTS = {"error": {"BŁĄD"}, "warning": {"OSTRZEŻENIE"}, "either": {"BŁĄD", "OSTRZEŻENIE"}}

# Variants of the valid example, one fault each, so that more of the checks speak: the text
# replaced (found exactly once in the example) and what replaces it.
VARIANTS = {
    "nip_podmiotu": ("<etd:NIP>6772314807</etd:NIP>", "<etd:NIP>6772314800</etd:NIP>"),
    "regon": ("<etd:REGON>362145784</etd:REGON>", "<etd:REGON>362145780</etd:REGON>"),
    "okres_odwrotny": ("<tns:DataOd>2024-01-01</tns:DataOd>", "<tns:DataOd>2025-01-01</tns:DataOd>"),
    "znak_w_nazwie": ("<tns:S_2>Rachunki bankowe</tns:S_2>", "<tns:S_2>Rachunki&#127;bankowe</tns:S_2>"),
    "kontrahent_nieznany": ("<tns:T_1>K001</tns:T_1>", "<tns:T_1>K009</tns:T_1>"),
    "suma_kontrolna": ("<tns:C_2>36900.00</tns:C_2>", "<tns:C_2>36901.00</tns:C_2>"),
    "numer_ksef": ("<tns:D_12>6772314807-20240305-0A1B2C3D4E5F-93</tns:D_12>",
                   "<tns:D_12>6772314807-20240305-0A1B2C3D4E5F-94</tns:D_12>"),
    "przestrzen_nazw": ('xmlns:tns="http://jpk.mf.gov.pl/wzor/2024/09/04/09041/"',
                        'xmlns:tns="http://jpk.mf.gov.pl/wzor/2016/03/09/03091/"'),
}


def main():
    binary, source = sys.argv[1:3]
    sys.path.insert(0, os.path.join(source, "tools"))
    import generate_findings_catalogue

    rows = {row["code"]: row for row in generate_findings_catalogue.read_table(
        os.path.join(source, "model", "findings_catalogue.tsv"))}
    official = os.path.join(source, "schemas", "jpk_kr_pd_1-1", "local", "Schemat_JPK_KR_PD(1)_v1-1.xsd")
    documents = sorted(glob.glob(os.path.join(source, "tests", "data", "**", "*.xml"), recursive=True) +
                       glob.glob(os.path.join(source, "examples", "*.xml")) +
                       glob.glob(os.path.join(source, "fuzz", "corpus", "validate_file", "*.xml")))
    data = os.path.join(source, "tests", "data")
    runs = {
        "official_schema": ["--xml", *documents, "--xsd", official],
        "without_schema": ["--without-xsd", "--xml", *documents],
        "previous_year": ["--xml", os.path.join(data, "poprzedni_rok", "rok_2024.xml"),
                          "--poprzedni-rok", os.path.join(data, "poprzedni_rok", "rok_2023.xml"), "--xsd", official],
        "series": ["--xml", *sorted(glob.glob(os.path.join(data, "seria", "*.xml"))), "--xsd", official],
    }
    failures, emitted = [], set()
    with tempfile.TemporaryDirectory() as work:
        with open(os.path.join(source, "examples", "przyklad_poprawny.xml"), encoding="utf-8") as handle:
            valid = handle.read()
        variants = []
        for name, (old, new) in VARIANTS.items():
            if valid.count(old) != 1:
                failures.append(f"variant {name}: the example holds {old!r} {valid.count(old)} times, not once")
                continue
            variants.append(os.path.join(work, f"wariant_{name}.xml"))
            with open(variants[-1], "w", encoding="utf-8") as handle:
                handle.write(valid.replace(old, new))
        runs["variants"] = ["--xml", *variants, "--xsd", official]
        for label, arguments in runs.items():
            result = os.path.join(work, label + ".json")
            run = subprocess.run([binary, *arguments, "--out", os.path.join(work, label + ".html"), "--json", result],
                                 capture_output=True)
            if run.returncode not in (0, 1, 2) or not os.path.exists(result):
                failures.append(f"{label}: status {run.returncode}, no JSON result: {run.stderr.decode(errors='replace')}")
                continue
            with open(result, encoding="utf-8") as handle:
                document = json.load(handle)
            sections = [("file " + os.path.basename(entry["path"]), entry) for entry in document["files"]]
            sections += [("comparison", entry) for entry in document.get("comparisons", [])]
            sections += [("series", entry) for entry in document.get("series", [])]
            for section, entry in sections:
                for finding in entry["findings"]:
                    code = finding["code"]
                    emitted.add(code)
                    row = rows.get(code)
                    where = f"{label}, {section}: {code}"
                    if row is None:
                        failures.append(f"{where} is not in model/findings_catalogue.tsv")
                    elif finding["level"] not in LEVEL_TEXTS[row["level"]]:
                        failures.append(f"{where} at level {finding['level']}, the table says {row['level']}")
                    elif finding["category"] != row["category"]:
                        failures.append(f"{where} in category {finding['category']}, the table says {row['category']}")
    print(f"{len(documents)} documents and {len(VARIANTS)} variants, {len(emitted)} of {len(rows)} codes emitted")
    never = sorted(set(rows) - emitted)
    if never:
        print("Codes of the table that these documents do not raise (information): " + ", ".join(never))
    for failure in failures:
        print("FAIL: " + failure)
    return 1 if failures or not emitted else 0


if __name__ == "__main__":
    sys.exit(main())
