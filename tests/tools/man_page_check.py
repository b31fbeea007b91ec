#!/usr/bin/env python3
"""The man page formats without a warning and names every option the program's help lists.

Usage: man_page_check.py VELTRONA_BINARY MAN_PAGE

Formats the page with `man --warnings -l` in a UTF-8 locale (the page is Polish) and fails on
any warning; then reads the options from `veltrona --help` and fails on each one the page
does not describe. Exit status 1 on any failure.
"""

import os
import re
import subprocess
import sys


def main():
    binary, page = sys.argv[1:3]
    failures = []
    environment = dict(os.environ, LC_ALL="C.UTF-8", MANWIDTH="80")
    formatted = subprocess.run(["man", "--warnings", "-l", page], env=environment, capture_output=True, text=True)
    if formatted.returncode != 0 or formatted.stderr.strip():
        failures.append(f"man --warnings -l (exit status {formatted.returncode}):\n{formatted.stderr}")
    if "OPCJE" not in formatted.stdout:
        failures.append("the formatted page has no OPCJE section")

    helped = subprocess.run([binary, "--help"], capture_output=True, text=True)
    options = set(re.findall(r"(?<![\w-])(--[a-z][a-z-]*)", helped.stdout))
    if helped.returncode != 0 or len(options) < 10:
        failures.append(f"veltrona --help gave no option list (exit status {helped.returncode})")
    with open(page, encoding="utf-8") as handle:
        source = handle.read().replace("\\-", "-")
    section = re.search(r"^\.SH OPCJE\n(.*?)^\.SH ", source, flags=re.MULTILINE | re.DOTALL)
    entries = re.findall(r"^\.(?:B|BI|BR)\s.*$", section.group(1) if section else "", flags=re.MULTILINE)
    described = set(re.findall(r"(?<![\w-])(--[a-z][a-z-]*)", "\n".join(entries)))
    failures += [f"option not described: {option}" for option in sorted(options - described)]

    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
