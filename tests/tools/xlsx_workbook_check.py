#!/usr/bin/env python3
"""The terminal program's workbook (--xlsx), read back with openpyxl.

Usage: xlsx_workbook_check.py VELTRONA_BINARY XLSX_PROBE SOURCE_DIR

Runs the program on the bundled examples (the valid one and the one with mistakes, against the
shipped official schema) with --json and --xlsx and checks that
  * the exit status is that of the same run without --xlsx, and the workbook's sheets are the
    expected ones in their order,
  * the findings sheet has one row per finding of the JSON result, in its order, with the same
    file, level, category, code, message and line; its header row is frozen and its
    autofilter covers every row,
  * the chart of accounts has one row per ZOiS account of each example in document order, its
    S_4 … S_11 as numbers with the amount format, the sums of the example's own postings per
    account and, for the example with mistakes, the difference of account 202's S_6 that the
    JSON's reconciliation shows; its header row is frozen and its autofilter covers every row,
  * the summary, the reconciliation, the control sums and the tax-mark summary hold as many
    rows as the JSON has and the same figures: counts and amounts are numbers with the formats
    #,##0 and #,##0.00, the NIP is text,
  * a workbook named like the JSON result or like one of the checked files is a usage error
    (status 2, nothing validated) and a workbook that cannot be written is status 1 with a
    Polish line, leaving neither the file nor the program's temporary folder behind.
Then the probe writes a result with more findings and rows than its sheets take: the tables go
on in sheets "{name} (2)", ... each with its header, frozen and filtered, and no row is lost;
a text longer than a cell is cut, and characters XML cannot carry become U+FFFD. A file name in
Latin-2 bytes and a file full of hostile text still give a workbook that opens.
Exit status 1 on any failure.
"""

import decimal
import json
import os
import shutil
import subprocess
import sys
import tempfile

import xml.etree.ElementTree as ElementTree

import openpyxl

SHEETS = ["Podsumowanie", "Ustalenia", "Ustalenia według kategorii", "Plan kont", "Uzgodnienia ZOiS",
          "Kontrole sum", "Audyt księgowy", "Znaczniki PD i RPD"]
AMOUNT_FIELDS = ["S_4", "S_5", "S_6", "S_7", "S_8", "S_9", "S_10", "S_11"]
AMOUNT = "#,##0.00"
COUNT = "#,##0"


def table(sheet, header_row=1):
    """The header's titles and the rows below it as lists of cells."""
    rows = list(sheet.iter_rows(min_row=header_row))
    return [cell.value for cell in rows[0]], rows[1:]


def amount_problems(where, cell, text):
    """An amount of the JSON (decimal text) against its cell: a number of the same value."""
    if text in (None, ""):
        return [] if cell.value is None else [f"{where}: {cell.value!r} where the JSON has nothing"]
    try:
        value = float(text)
    except ValueError:
        return [] if cell.value == text else [f"{where}: {cell.value!r} instead of the text {text!r}"]
    if not isinstance(cell.value, (int, float)) or abs(cell.value - value) > 1e-6:
        return [f"{where}: {cell.value!r} instead of the number {value}"]
    if cell.number_format != AMOUNT:
        return [f"{where}: format {cell.number_format!r} instead of {AMOUNT!r}"]
    return []


def local(element):
    return element.tag.rsplit("}", 1)[-1]


def field(element, name):
    for child in element:
        if local(child) == name:
            return (child.text or "").strip()
    return None


def chart_of(path):
    """The example's accounts in document order (the first record of a code) and the sums of
    its postings (Wn, Ma) per account."""
    accounts, postings = [], {}
    for element in ElementTree.parse(path).iter():
        name = local(element)
        if name.startswith("ZOiS") and name != "ZOiS" and field(element, "S_1"):
            if field(element, "S_1") not in [code for code, _ in accounts]:
                accounts.append((field(element, "S_1"), element))
        elif name == "KontoZapis":
            sums = postings.setdefault(field(element, "Z_3"), [decimal.Decimal(0), decimal.Decimal(0)])
            sums[0] += decimal.Decimal(field(element, "Z_4") or "0")
            sums[1] += decimal.Decimal(field(element, "Z_7") or "0")
    return accounts, postings


def chart_checks(workbook, files, examples):
    failures = []
    sheet = workbook["Plan kont"]
    titles, rows = table(sheet)
    column = {title: i for i, title in enumerate(titles)}
    if sheet.freeze_panes != "A2":
        failures.append(f"chart: frozen at {sheet.freeze_panes}, not under the header (A2)")
    last_column = openpyxl.utils.get_column_letter(len(titles))
    if sheet.auto_filter.ref != f"A1:{last_column}{len(rows) + 1}":
        failures.append(f"chart: autofilter {sheet.auto_filter.ref} does not cover A1:{last_column}{len(rows) + 1}")
    expected = []
    for number, path in enumerate(examples, 1):
        accounts, postings = chart_of(path)
        expected += [(number, code, element, postings.get(code, [0, 0])) for code, element in accounts]
    seen = [(row[column["Nr pliku"]].value, row[column["Konto (S_1)"]].value) for row in rows]
    if seen != [(number, code) for number, code, _, _ in expected] or not expected:
        return failures + [f"chart: accounts {seen} instead of the examples' {[(n, c) for n, c, _, _ in expected]}"]
    for row, (number, code, element, sums) in zip(rows, expected):
        where = f"chart {number} {code}"
        if row[column["Nazwa konta (S_2)"]].value != field(element, "S_2"):
            failures.append(f"{where}: name {row[column['Nazwa konta (S_2)']].value!r}")
        for name in AMOUNT_FIELDS:
            title = next(title for title in titles if title.endswith(f"({name})"))
            failures += amount_problems(f"{where} {name}", row[column[title]], field(element, name))
        for title, total in (("Wn z zapisów", sums[0]), ("Ma z zapisów", sums[1])):
            failures += amount_problems(f"{where} {title}", row[column[title]], str(total))
    # The account whose S_6 differs from its postings in the example with mistakes.
    rows_202 = [row for row in rows if row[column["Nr pliku"]].value == 2 and row[column["Konto (S_1)"]].value == "202"]
    wanted = [item["roznica"] for item in files[1]["reconciliation"] if item["konto"] == "202" and item["pole"] == "S_6"]
    if len(rows_202) != 1 or len(wanted) != 1:
        failures.append(f"chart: {len(rows_202)} rows of account 202, {len(wanted)} JSON differences of its S_6")
    else:
        failures += amount_problems("chart 202 difference of S_6", rows_202[0][column["Różnica S_6"]], wanted[0])
        if rows_202[0][column["Różnica S_6"]].value in (0, None):
            failures.append("chart 202: no difference of S_6 shown")
    return failures


def run_checks(workbook, document):
    failures = []
    if workbook.sheetnames != SHEETS:
        return [f"sheets {workbook.sheetnames} instead of {SHEETS}"]
    files = document["files"]

    # The summary: a preamble of three lines and a blank one, then one row per file.
    summary = workbook["Podsumowanie"]
    if summary.freeze_panes != "A6":
        failures.append(f"summary: frozen at {summary.freeze_panes}, not under its header (A6)")
    titles, rows = table(summary, 5)
    column = {title: i for i, title in enumerate(titles)}
    if len(rows) != len(files):
        failures.append(f"summary: {len(rows)} rows for {len(files)} files")
    for row, entry in zip(rows, files):
        name = os.path.basename(entry["path"])
        for title, expected in (("Błędy", entry["counts"]["errors"]), ("Ostrzeżenia", entry["counts"]["warnings"]),
                                ("Ustalenia", entry["counts"]["findings"])):
            cell = row[column[title]]
            if cell.value != expected or cell.number_format != COUNT:
                failures.append(f"summary {name}: {title} {cell.value!r} ({cell.number_format}), JSON {expected}")
        if row[column["Wynik"]].value != entry["status"]:
            failures.append(f"summary {name}: status {row[column['Wynik']].value!r}, JSON {entry['status']!r}")
        nip = row[column["NIP"]]
        if nip.value != entry["metadata"].get("NIP") or nip.data_type != "s":
            failures.append(f"summary {name}: NIP {nip.value!r} ({nip.data_type}) not the text {entry['metadata'].get('NIP')!r}")
        journal = entry["control_sums"].get("C_2", {}).get("obliczone")
        failures += amount_problems(f"summary {name}: journal turnover", row[column["Obroty dziennika (zł)"]], journal)

    # Every finding, in the JSON's order.
    findings = workbook["Ustalenia"]
    titles, rows = table(findings)
    expected = [(number, entry, finding) for number, entry in enumerate(files, 1) for finding in entry["findings"]]
    if len(rows) != len(expected) or not expected:
        failures.append(f"findings: {len(rows)} rows for {len(expected)} findings of the JSON")
    if findings.freeze_panes != "A2":
        failures.append(f"findings: frozen at {findings.freeze_panes}, not under the header (A2)")
    last_column = openpyxl.utils.get_column_letter(len(titles))
    if findings.auto_filter.ref != f"A1:{last_column}{len(rows) + 1}":
        failures.append(f"findings: autofilter {findings.auto_filter.ref} does not cover A1:{last_column}{len(rows) + 1}")
    column = {title: i for i, title in enumerate(titles)}
    for index, (row, (number, entry, finding)) in enumerate(zip(rows, expected)):
        seen = (row[column["Nr pliku"]].value, row[column["Plik XML"]].value, row[column["Poziom"]].value,
                row[column["Kategoria"]].value, row[column["Kod"]].value, row[column["Opis"]].value,
                row[column["Wiersz"]].value)
        wanted = (number, os.path.basename(entry["path"]), finding["level"], finding["category"], finding["code"],
                  finding["message"], finding["line"])
        if seen != wanted:
            failures.append(f"finding {index}: {seen} instead of {wanted}")
            break

    # The reconciliation, the control sums and the tax marks, row for row with the JSON.
    def rows_of(sheet_name, key):
        titles, rows = table(workbook[sheet_name])
        items = lambda entry: entry[key].items() if isinstance(entry[key], dict) else entry[key]
        wanted = [(number, item) for number, entry in enumerate(files, 1) for item in items(entry)]
        if len(rows) != len(wanted):
            failures.append(f"{sheet_name}: {len(rows)} rows, JSON {len(wanted)}")
        return {title: i for i, title in enumerate(titles)}, list(zip(rows, wanted))

    column, pairs = rows_of("Uzgodnienia ZOiS", "reconciliation")
    if not pairs:
        failures.append("reconciliation: the example with mistakes has no row to compare")
    for row, (number, item) in pairs:
        if row[column["Konto"]].value != item["konto"] or row[column["Nr pliku"]].value != number:
            failures.append(f"reconciliation: account {row[column['Konto']].value!r}, JSON {item['konto']!r}")
        for title, key in (("W XML", "w_xml"), ("Wyliczono", "wyliczone"), ("Różnica", "roznica")):
            failures += amount_problems(f"reconciliation {item['konto']} {title}", row[column[title]], item[key])
    column, pairs = rows_of("Kontrole sum", "control_sums")
    if not pairs:
        failures.append("control sums: the examples have none to compare")
    for row, (number, (field, item)) in pairs:
        if row[column["Pole"]].value != field:
            failures.append(f"control sum {field}: row of {row[column['Pole']].value!r}")
        failures += amount_problems(f"control sum {field}", row[column["Wyliczono"]], item["obliczone"])
        failures += amount_problems(f"control sum {field} in the file", row[column["W XML"]], item["deklarowane"])
        if row[column["Zgodność"]].value != ("TAK" if item["zgodność"] else "NIE"):
            failures.append(f"control sum {field}: {row[column['Zgodność']].value!r}, JSON {item['zgodność']}")
    column, pairs = rows_of("Znaczniki PD i RPD", "tax_summary")
    if not pairs:
        failures.append("tax summary: the examples have no row to compare")
    for row, (number, item) in pairs:
        if row[column["Liczba kont"]].value != item["liczba_kont"]:
            failures.append(f"tax summary {item['znacznik']}: {row[column['Liczba kont']].value!r} accounts")
        failures += amount_problems(f"tax summary {item['znacznik']} RPD", row[column["RPD XML"]], item["rpd"])
    return failures


def probe_checks(probe, work):
    """More findings and rows than a sheet takes go on in further sheets, none lost."""
    failures = []
    path = os.path.join(work, "proba.xlsx")
    outcome = subprocess.run([probe, path, "11", "7", "5"], capture_output=True)
    if outcome.returncode != 0:
        return [f"probe: status {outcome.returncode}: {outcome.stderr.decode(errors='replace')}"]
    workbook = openpyxl.load_workbook(path)
    technical = workbook["Ustalenia"]["M2"].value
    if not technical.startswith("a\ufffdb\ufffdxxx") or len(technical) != 32_001 or not technical.endswith("x…"):
        failures.append(f"probe: the long technical text is {technical[:12]!r}… of {len(technical)} characters")
    for name, count, first_column, prefix in (("Ustalenia", 11, 5, "ustalenie "), ("Plan kont", 7, 2, "K"),
                                              ("Uzgodnienia ZOiS", 7, 2, "K")):
        sheets = [name] + [f"{name} ({n})" for n in range(2, 5) if f"{name} ({n})" in workbook.sheetnames]
        values = []
        for sheet_name in sheets:
            sheet = workbook[sheet_name]
            titles, rows = table(sheet)
            if titles[0] != "Nr pliku" or sheet.freeze_panes != "A2" or sheet.auto_filter.ref is None:
                failures.append(f"probe {sheet_name}: header {titles[:1]}, frozen {sheet.freeze_panes}, "
                                f"filter {sheet.auto_filter.ref}")
            if len(rows) > 4:
                failures.append(f"probe {sheet_name}: {len(rows) + 1} rows in a sheet of 5")
            values += [row[first_column].value for row in rows]
        if values != [f"{prefix}{i}" for i in range(count)]:
            failures.append(f"probe {name}: {values} across {sheets}")
    return failures


def main():
    binary, probe, source = (os.path.abspath(argument) for argument in sys.argv[1:4])
    official = os.path.join(source, "schemas", "jpk_kr_pd_1-1", "local", "Schemat_JPK_KR_PD(1)_v1-1.xsd")
    failures = []
    with tempfile.TemporaryDirectory() as work:
        scratch = os.path.join(work, "tmp")
        os.mkdir(scratch)
        environment = dict(os.environ, TMPDIR=scratch)
        examples = []
        for name in ("przyklad_poprawny.xml", "przyklad_z_bledami.xml"):
            shutil.copy(os.path.join(source, "examples", name), os.path.join(work, name))
            examples.append(name)
        arguments = ["--xml", *examples, "--xsd", official, "--no-report", "--show-issues", "0"]

        def run(*extra):
            return subprocess.run([binary, *arguments, *extra], cwd=work, capture_output=True, env=environment)

        plain = run()
        written = run("--json", "wynik.json", "--xlsx", "wynik.xlsx")
        if written.returncode != plain.returncode or plain.returncode != 1:
            failures.append(f"status {written.returncode} with the workbook, {plain.returncode} without (1 expected)")
        if "Skoroszyt Excela:\n  wynik.xlsx\n" not in written.stdout.decode():
            failures.append(f"the workbook's path is not printed: {written.stdout.decode()!r}")
        with open(os.path.join(work, "wynik.json"), encoding="utf-8") as handle:
            document = json.load(handle)
        book = openpyxl.load_workbook(os.path.join(work, "wynik.xlsx"))
        failures += run_checks(book, document)
        if not failures:
            failures += chart_checks(book, document["files"], [os.path.join(work, name) for name in examples])

        # Refused before the run: the JSON's own name, a checked file.
        for label, target, extra in (("the JSON's name", "wynik.json", ["--json", "wynik.json"]),
                                     ("a checked file", examples[0], [])):
            before = os.path.getsize(os.path.join(work, target))
            refused = run(*extra, "--xlsx", target)
            error = refused.stderr.decode()
            if refused.returncode != 2 or "Nie można zapisać skoroszytu Excela" not in error or refused.stdout:
                failures.append(f"{label}: status {refused.returncode}, {error!r}, {refused.stdout!r}")
            if os.path.getsize(os.path.join(work, target)) != before:
                failures.append(f"{label}: the file was changed")

        # A folder that cannot be made: status 1, said in Polish, nothing left behind.
        with open(os.path.join(work, "plik"), "w", encoding="utf-8") as handle:
            handle.write("x")
        failed = run("--xlsx", os.path.join("plik", "wynik.xlsx"))
        if failed.returncode != 1 or "Nie udało się zapisać skoroszytu Excela: " not in failed.stderr.decode():
            failures.append(f"unwritable: status {failed.returncode}, {failed.stderr.decode()!r}")
        if os.listdir(scratch):
            failures.append(f"temporary files left behind: {os.listdir(scratch)}")

        # Texts that are no UTF-8 or that XML cannot carry.
        latin2 = os.path.join(work.encode(), b"ksi\xeaga.xml")
        shutil.copy(os.path.join(work, examples[1]), latin2)
        with open(os.path.join(work, "wrogi.xml"), "w", encoding="utf-8") as handle:
            handle.write('<?xml version="1.0"?><JPK>"\\</script>[exec rm]\u2028\x01</JPK>')
        odd = subprocess.run([binary, "--xml", latin2, "wrogi.xml", "--xsd", official, "--no-report", "--xlsx",
                              "dziwne.xlsx"], cwd=work, capture_output=True, env=environment)
        try:
            names = [row[1] for row in openpyxl.load_workbook(os.path.join(work, "dziwne.xlsx"))["Podsumowanie"]
                     .iter_rows(min_row=6, values_only=True)]
            if names != ["ksi\ufffdga.xml", "wrogi.xml"]:
                failures.append(f"odd names: {names}")
        except Exception as error:  # the workbook does not open
            failures.append(f"odd names: status {odd.returncode}, {type(error).__name__}: {error}")

        failures += probe_checks(probe, work)

    for failure in failures:
        print(failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
