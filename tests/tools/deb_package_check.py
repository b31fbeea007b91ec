#!/usr/bin/env python3
"""`cpack -G DEB` makes a Debian package that declares its libraries and works unpacked.

Usage: deb_package_check.py BUILD_DIR SOURCE_DIR

Makes the package into a scratch folder, then checks that
  * its control fields name the package, section, maintainer and the Debian packages of the
    libraries the programs load (libxml2, libcurl, Tcl/Tk), as dpkg-shlibdeps found them;
  * it holds the programs under /usr/bin, the official schema set byte for byte under
    /usr/share/veltrona, the man page, the completion and the desktop entry;
  * the program unpacked from it checks the valid example with exit status 0 with an empty
    home and no network (skipped where the network cannot be cut, exit status 77).
Exit status 1 on any failure.
"""

import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from install_and_run import SCHEMA, SKIP, isolation, same_tree  # noqa: E402


def field(package, name):
    return subprocess.run(["dpkg-deb", "-f", package, name], capture_output=True, text=True).stdout.strip()


def main():
    build, source = (os.path.abspath(argument) for argument in sys.argv[1:3])
    no_network = isolation()
    failures = []
    scratch = tempfile.mkdtemp(prefix="veltrona-deb-")
    try:
        made = subprocess.run(["cpack", "-G", "DEB", "-B", scratch], cwd=build, capture_output=True, text=True)
        packages = [name for name in os.listdir(scratch) if name.endswith(".deb")]
        if made.returncode != 0 or len(packages) != 1:
            print(made.stdout, made.stderr)
            return 1
        package = os.path.join(scratch, packages[0])
        if field(package, "Package") != "veltrona":
            failures.append(f"package name {field(package, 'Package')!r}")
        for name in ("Section", "Maintainer", "Description"):
            if not field(package, name):
                failures.append(f"no {name} field")
        depends = field(package, "Depends")
        for library in ("libxml2", "libcurl4", "libtcl8.6", "libtk8.6"):
            if library not in depends:
                failures.append(f"Depends does not name {library}: {depends!r}")

        root = os.path.join(scratch, "root")
        subprocess.run(["dpkg-deb", "-x", package, root], check=True)
        for place in ("usr/bin/veltrona", "usr/bin/veltrona-okno", "usr/share/man/man1/veltrona.1.gz",
                      "usr/share/bash-completion/completions/veltrona", "usr/share/applications/veltrona-okno.desktop"):
            if not os.path.isfile(os.path.join(root, place)):
                failures.append(f"not in the package: /{place}")
        failures += same_tree(os.path.join(source, SCHEMA), os.path.join(root, "usr", "share", "veltrona", SCHEMA))

        if no_network is None:
            print("[  SKIPPED ] the unpacked program's run: no way to cut the network here")
        else:
            home = os.path.join(scratch, "home")
            os.makedirs(home)
            environment = dict(os.environ, HOME=home, XDG_CACHE_HOME=os.path.join(home, "cache"))
            environment.pop("LOCALAPPDATA", None)
            done = subprocess.run(no_network + [os.path.join(root, "usr", "bin", "veltrona"), "--xml",
                                                os.path.join(source, "examples", "przyklad_poprawny.xml"),
                                                "--out", os.path.join(scratch, "raport")],
                                  env=environment, cwd=scratch, capture_output=True, text=True, timeout=300)
            if done.returncode != 0:
                failures.append(f"the unpacked program: exit status {done.returncode}:\n{done.stdout}{done.stderr}")
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    for failure in failures:
        print("FAIL:", failure)
    if failures:
        return 1
    return SKIP if no_network is None else 0


if __name__ == "__main__":
    sys.exit(main())
