#!/usr/bin/env python3
"""The installed tree works on its own.

Usage: install_and_run.py BUILD_DIR SOURCE_DIR

Installs the build into a scratch prefix with `cmake --install`, then checks that
  * the official schema set lies in <prefix>/share/veltrona/schemas/jpk_kr_pd_1-1 byte for
    byte, the window's images in <prefix>/share/veltrona/assets, and the man page, the bash
    completion, the .desktop entry and the icon at their places;
  * <prefix>/bin/veltrona checks the valid example with exit status 0 and writes the HTML
    report, with HOME and XDG_CACHE_HOME in an empty folder and no network, so the schema can
    only come from the installed data folder;
  * with that data folder's schemas moved away the same run fails (exit status 2) naming the
    place beside the program: no other copy (the build tree, the source tree) is reachable.
Both runs are rows of docs/hostile_inputs.md (INSTALL-SCHEMA-ONLY-IN-DATA-FOLDER,
INSTALL-DATA-FOLDER-GONE), whose outcome cells must state what the runs gave.
The network is cut with `unshare -n` as root, `unshare -rn` otherwise; where neither works the
test is skipped (exit status 77). Exit status 1 on any failure.
"""

import filecmp
import os
import shutil
import subprocess
import sys
import tempfile

SKIP = 77
SCHEMA = os.path.join("schemas", "jpk_kr_pd_1-1")


def isolation():
    """The command prefix that runs a program without network, or None."""
    for prefix in (["unshare", "-n"], ["unshare", "-rn"]):
        try:
            if subprocess.run(prefix + ["true"], capture_output=True).returncode == 0:
                return prefix
        except FileNotFoundError:
            return None
    return None


def same_tree(left, right):
    """Differences between two folders, file by file and byte for byte."""
    problems = []
    compared = filecmp.dircmp(left, right)
    problems += [f"only in {left}: {name}" for name in compared.left_only]
    problems += [f"only in {right}: {name}" for name in compared.right_only]
    for name in compared.common_files:
        if not filecmp.cmp(os.path.join(left, name), os.path.join(right, name), shallow=False):
            problems.append(f"differs: {os.path.join(right, name)}")
    for name in compared.common_dirs:
        problems += same_tree(os.path.join(left, name), os.path.join(right, name))
    return problems


def documented_outcome(source, row_id):
    """The outcome cell (the third) of the row `row_id` of docs/hostile_inputs.md, "\\|" read as
    "|"; None when there is no such row."""
    with open(os.path.join(source, "docs", "hostile_inputs.md"), encoding="utf-8") as handle:
        for line in handle:
            if not line.startswith("|"):
                continue
            cells = [cell.strip().replace("\x00", "|") for cell in line.replace("\\|", "\x00").split("|")[1:-1]]
            if len(cells) >= 3 and cells[0] == f"`{row_id}`":
                return cells[2]
    return None


def html_reports(report):
    return [name for name in (os.listdir(report) if os.path.isdir(report) else []) if name.endswith(".html")]


def run_installed(prefix, scratch, no_network, home_name, source):
    home = os.path.join(scratch, home_name)
    os.makedirs(home)
    environment = dict(os.environ, HOME=home, XDG_CACHE_HOME=os.path.join(home, "cache"))
    environment.pop("LOCALAPPDATA", None)  # the per-user schema cache would go there instead
    report = os.path.join(scratch, home_name + "-raport")
    command = no_network + [os.path.join(prefix, "bin", "veltrona"), "--offline", "--xml",
                            os.path.join(source, "examples", "przyklad_poprawny.xml"), "--out", report]
    done = subprocess.run(command, env=environment, cwd=scratch, capture_output=True, text=True, timeout=300)
    return done, report


def shipped_set_named(output):
    # Said after a failed download, or offline (--offline) without one.
    return any(text in output for text in ("uzyto wbudowanego oficjalnego schematu MF",
                                           "użyto wbudowanego oficjalnego schematu MF"))


def main():
    build, source = (os.path.abspath(argument) for argument in sys.argv[1:3])
    no_network = isolation()
    if no_network is None:
        print("[  SKIPPED ] no way to run the program without network here (unshare -n / -rn)")
        return SKIP
    failures = []
    scratch = tempfile.mkdtemp(prefix="veltrona-install-")
    try:
        prefix = os.path.join(scratch, "prefix")
        installed = subprocess.run(["cmake", "--install", build, "--prefix", prefix], capture_output=True, text=True)
        if installed.returncode != 0:
            print(installed.stdout, installed.stderr)
            return 1
        data = os.path.join(prefix, "share", "veltrona")
        failures += same_tree(os.path.join(source, SCHEMA), os.path.join(data, SCHEMA))
        failures += same_tree(os.path.join(source, "assets"), os.path.join(data, "assets"))
        for place in ("bin/veltrona", "bin/veltrona-okno", "share/man/man1/veltrona.1.gz",
                      "share/bash-completion/completions/veltrona", "share/applications/veltrona-okno.desktop",
                      "share/icons/hicolor/64x64/apps/veltrona.png"):
            if not os.path.isfile(os.path.join(prefix, place)):
                failures.append(f"not installed: {place}")
        if os.path.exists(os.path.join(prefix, "bin", "schemas")):
            failures.append("a schemas folder beside the installed programs")

        done, report = run_installed(prefix, scratch, no_network, "home", source)
        cache = os.path.join(scratch, "home", ".cache", "Veltrona_Dane", "xsd_v1-1", "main.xsd")
        seen = (f"exit status {done.returncode}; {len(html_reports(report))} HTML report(s); "
                f"the shipped set {'named' if shipped_set_named(done.stdout) else 'not named'}"
                f" as used; the per-user cache {'filled' if os.path.isfile(cache) else 'empty'}")
        if seen != documented_outcome(source, "INSTALL-SCHEMA-ONLY-IN-DATA-FOLDER"):
            failures.append(f"installed program: {seen}\n{done.stdout}{done.stderr}")

        shutil.move(os.path.join(data, "schemas"), os.path.join(scratch, "schemas-moved-away"))
        done, report = run_installed(prefix, scratch, no_network, "home-without-data", source)
        beside = os.path.join(prefix, "bin", SCHEMA)
        seen = (f"exit status {done.returncode}; {len(html_reports(report))} HTML report(s); the message "
                f"{'names' if beside in done.stderr else 'does not name'} the set's place beside the program, "
                f"`<prefix>/bin/{SCHEMA}`; no other place named: "
                f"{'yes' if source not in done.stderr and build not in done.stderr else 'no'}")
        if seen != documented_outcome(source, "INSTALL-DATA-FOLDER-GONE"):
            failures.append(f"without the data folder's schema: {seen}\n{done.stdout}{done.stderr}")
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    if os.path.exists(scratch):
        failures.append(f"scratch folder left: {scratch}")
    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
