#!/usr/bin/env python3
"""The terminal program's JSON result, read by a real JSON Schema validator.

Usage: json_result_check.py VELTRONA_BINARY JSON_SCHEMA SOURCE_DIR

Runs the program on the bundled examples (against the shipped official schema and without a
schema), with a file whose name is not UTF-8 and one full of hostile text, writes the JSON
result to a file and to standard output, and checks for each run that
  * the document is valid against docs/json-result.schema.json (Draft 2020-12),
  * it survives a round trip through Python's JSON parser unchanged,
  * the exit status is that of the same run without --json,
  * standard output with "--json -" is the JSON document alone, equal to the file's,
  * the file sections are closed (a document with a key or type the program never writes fails),
  * the findings and counts agree with the program's own lines (errors and warnings), those of
    the comparison with the previous year's file too, which only a run with --poprzedni-rok has,
    and those of the series of periods, which only the run of a year in three files has.
Exit status 1 on any failure.
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile

import jsonschema


def closed_sections_refuse_strangers(validator, document):
    """The file sections are closed: a key the program never writes, or a value of another
    type, makes the document invalid. Returns what the schema let through."""
    entry = next(f for f in document["files"] if f["reconciliation"] and f["tax_summary"])
    if not validator.is_valid(document):
        return ["the document to change is invalid as it stands"]
    changes = {
        "metadata gets a key": lambda e: e["metadata"].update({"Nazwa": "x"}),
        "a count in metadata is a number": lambda e: e["metadata"].update({"Liczba_dziennikow": 3}),
        "accounting gets a key": lambda e: e["accounting"].update({"nowy_licznik": 1}),
        "the supplementary counters get a key": lambda e: e["accounting"]["kontrole_dodatkowe"].update({"x": 1}),
        "a control sum for C_6": lambda e: e["control_sums"].update({"C_6": e["control_sums"]["C_1"]}),
        "a reconciliation row loses its line": lambda e: e["reconciliation"][0].pop("wiersz"),
        "a tax summary row gets a key": lambda e: e["tax_summary"][0].update({"uwagi": ""}),
    }
    let_through = []
    for name, change in changes.items():
        changed = json.loads(json.dumps(document))
        change(next(f for f in changed["files"] if f["path"] == entry["path"]))
        if validator.is_valid(changed):
            let_through.append(f"the schema accepts a document where {name}")
    return let_through


def correction_comparison_problems(validator, document, lines):
    """The correction run: exactly the entry and the RPD field changed are reported, the line says
    so, and the comparison's section is closed like the others."""
    problems = []
    compared = document["comparison"]
    entries = [(entry["change"], entry["key"]) for entry in compared["entries"]]
    if entries != [("changed", "SPRZ / 1")] or compared["accounts"] or compared["contractors"]:
        problems.append(f"correction: entries {entries}, {len(compared['accounts'])} accounts listed")
    if [field["field"] for field in compared["entries"][0]["fields"]] != ["D_10"]:
        problems.append("correction: the changed entry does not list D_10 alone")
    deltas = {field["field"]: field["delta"] for field in compared["rpd"]}
    if deltas.get("K_1") != "100.00" or deltas.get("K_2") != "0.00":
        problems.append(f"correction: RPD deltas {deltas}")
    summary = "zapisy: dodane 0, usunięte 0, zmienione 1"
    if summary not in lines or compared["summary"]["entries"]["changed"] != 1:
        problems.append("correction: the terminal line or the summary does not count one changed entry")
    for name, change in {"the comparison gets a key": lambda c: c.update({"x": 1}),
                         "a difference gets a key": lambda c: c["entries"][0].update({"x": 1}),
                         "a delta is a number": lambda c: c["rpd"][0].update({"delta": 100})}.items():
        changed = json.loads(json.dumps(document))
        change(changed["comparison"])
        if validator.is_valid(changed):
            problems.append(f"correction: the schema accepts a document where {name}")
    return problems


def main():
    binary, schema_path, source = sys.argv[1:4]
    with open(schema_path, encoding="utf-8") as handle:
        schema = json.load(handle)
    jsonschema.Draft202012Validator.check_schema(schema)
    validator = jsonschema.Draft202012Validator(schema)
    official = os.path.join(source, "schemas", "jpk_kr_pd_1-1", "local", "Schemat_JPK_KR_PD(1)_v1-1.xsd")
    failures = []

    with tempfile.TemporaryDirectory() as work:
        examples = []
        for name in ("przyklad_poprawny.xml", "przyklad_z_bledami.xml"):
            shutil.copy(os.path.join(source, "examples", name), os.path.join(work, name))
            examples.append(name)
        # A name in Latin-2 bytes, as old archives carry them: the JSON must stay UTF-8.
        latin2 = os.path.join(work.encode(), b"ksi\xeaga.xml")
        shutil.copy(os.path.join(source, "examples", "przyklad_z_bledami.xml"), latin2)
        hostile = os.path.join(work, "wrogi.xml")
        with open(hostile, "w", encoding="utf-8") as handle:
            handle.write('<?xml version="1.0"?><JPK>"\\</script>[exec rm]\u2028\x01</JPK>')

        # Last year's file whose closing balance of one account differs from this year's opening.
        with open(os.path.join(source, "tests", "data", "poprzedni_rok", "rok_2023.xml"), encoding="utf-8") as handle:
            previous = handle.read()
        closing = "<tns:S_10>1000.00</tns:S_10>"
        if previous.count(closing) != 1:
            failures.append("previous_year: the fixture's closing balance to change is not unique")
        with open(os.path.join(work, "rok_2023.xml"), "w", encoding="utf-8") as handle:
            handle.write(previous.replace(closing, "<tns:S_10>1200.00</tns:S_10>"))
        shutil.copy(os.path.join(source, "tests", "data", "poprzedni_rok", "rok_2024.xml"),
                    os.path.join(work, "rok_2024.xml"))

        # A year in three files, the last one's period moved so that a gap opens before it.
        series = []
        for part in (1, 2, 3):
            with open(os.path.join(source, "tests", "data", "seria", f"rok_2024_0{part}.xml"), encoding="utf-8") as handle:
                text = handle.read()
            if part == 3:
                text = text.replace("<tns:DataOd>2024-09-01</tns:DataOd>", "<tns:DataOd>2024-09-02</tns:DataOd>")
            series.append(f"seria_{part}.xml")
            with open(os.path.join(work, series[-1]), "w", encoding="utf-8") as handle:
                handle.write(text)

        # A correction of the valid example: one entry's text and the revenue K_1 changed.
        with open(os.path.join(source, "examples", "przyklad_poprawny.xml"), encoding="utf-8") as handle:
            example = handle.read()
        correction = example
        for before, after in (("<tns:CelZlozenia>1</tns:CelZlozenia>", "<tns:CelZlozenia>2</tns:CelZlozenia>"),
                              ("2025-03-14T09:30:00Z", "2025-06-02T08:00:00Z"),
                              ("<tns:D_10>Druk katalogów wydawniczych</tns:D_10>",
                               "<tns:D_10>Druk katalogów i ulotek</tns:D_10>"),
                              ("<tns:K_1>14000.00</tns:K_1>", "<tns:K_1>14100.00</tns:K_1>")):
            if correction.count(before) != 1:
                failures.append(f"correction: the text to change is not unique: {before}")
            correction = correction.replace(before, after)
        with open(os.path.join(work, "korekta.xml"), "w", encoding="utf-8") as handle:
            handle.write(correction)

        runs = {
            "examples": ["--xml", *examples, "--xsd", official],
            "series": ["--xml", *series, "--xsd", official],
            "previous_year": ["--xml", "rok_2024.xml", "--poprzedni-rok", "rok_2023.xml", "--xsd", official],
            "without_schema": ["--without-xsd", "--xml", *examples],
            "odd_names": ["--xml", latin2, hostile, "--xsd", official],
            "correction": ["--porownaj", "przyklad_poprawny.xml", "korekta.xml", "--xsd", official],
        }
        for label, arguments in runs.items():
            plain = subprocess.run([binary, *arguments, "--out", "plain.html"], cwd=work, capture_output=True)
            to_file = subprocess.run([binary, *arguments, "--out", "r.html", "--json", "wynik.json"], cwd=work,
                                     capture_output=True)
            to_stdout = subprocess.run([binary, *arguments, "--out", "r2.html", "--json", "-"], cwd=work,
                                       capture_output=True)
            if not (plain.returncode == to_file.returncode == to_stdout.returncode):
                failures.append(f"{label}: exit status {plain.returncode} without --json, "
                                f"{to_file.returncode} with a file, {to_stdout.returncode} with '-'")
            with open(os.path.join(work, "wynik.json"), "rb") as handle:
                raw = handle.read()
            try:
                document = json.loads(raw.decode("utf-8"))
                from_stdout = json.loads(to_stdout.stdout.decode("utf-8"))
            except (UnicodeDecodeError, json.JSONDecodeError) as error:
                failures.append(f"{label}: not UTF-8 JSON: {error}")
                continue
            errors = sorted(validator.iter_errors(document), key=lambda e: list(e.path))
            for error in errors[:5]:
                failures.append(f"{label}: {list(error.path)}: {error.message}")
            if json.loads(json.dumps(document)) != document:
                failures.append(f"{label}: the round trip changed the document")
            document.pop("started_at")
            from_stdout.pop("started_at")
            if document != from_stdout:
                failures.append(f"{label}: standard output differs from the file")
            lines = plain.stdout.decode("utf-8", "replace")
            for entry in document["files"]:
                counts = entry["counts"]
                if counts["findings"] != len(entry["findings"]):
                    failures.append(f"{label}: {counts['findings']} findings counted, {len(entry['findings'])} listed")
                levels = [finding["level"] for finding in entry["findings"]]
                if levels.count("BŁĄD") != counts["errors"] or levels.count("OSTRZEŻENIE") != counts["warnings"]:
                    failures.append(f"{label}: levels of the findings disagree with the counts")
                if f"bledy={counts['errors']} ostrzezenia={counts['warnings']}" not in lines:
                    failures.append(f"{label}: the lines show no file with {counts}")
            comparisons = document.get("comparisons", [])
            if (label == "previous_year") != bool(comparisons):
                failures.append(f"{label}: {len(comparisons)} comparisons")
            for entry in comparisons:
                counts = entry["counts"]
                levels = [finding["level"] for finding in entry["findings"]]
                if levels.count("BŁĄD") != counts["errors"] or levels.count("OSTRZEŻENIE") != counts["warnings"]:
                    failures.append(f"{label}: levels of the comparison's findings disagree with its counts")
                if f"błędy={counts['errors']} ostrzeżenia={counts['warnings']}" not in lines:
                    failures.append(f"{label}: the lines show no comparison with {counts}")
                if counts["errors"] == 0 or to_file.returncode != 1:
                    failures.append(f"{label}: a changed closing balance gave {counts}, status {to_file.returncode}")
            in_series = document.get("series", [])
            if (label == "series") != bool(in_series):
                failures.append(f"{label}: {len(in_series)} series")
            for entry in in_series:
                codes = [finding["code"] for finding in entry["findings"]]
                if codes != ["SERIA_LUKA"] or entry["covers_whole_year"] or to_file.returncode != 1:
                    failures.append(f"{label}: a gap gave {codes}, status {to_file.returncode}")
                if f"błędy={entry['counts']['errors']} ostrzeżenia={entry['counts']['warnings']}" not in lines:
                    failures.append(f"{label}: the lines show no series with {entry['counts']}")
            compared = document.get("comparison")
            if (label == "correction") != (compared is not None):
                failures.append(f"{label}: a correction comparison where none was asked for, or none where it was")
            if compared is not None:
                failures += correction_comparison_problems(validator, document, lines)
            if label == "examples":
                failures += closed_sections_refuse_strangers(validator, json.loads(raw.decode("utf-8")))
            print(f"{label}: {len(document['files'])} files, status {to_file.returncode}, "
                  f"{sum(len(f['findings']) for f in document['files'])} findings")

    for failure in failures:
        print("FAIL", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
