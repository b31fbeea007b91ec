#!/usr/bin/env bash
# Lays out what a Windows user gets, in one folder that the installer and the portable ZIP
# both take whole:
#
#   scripts/windows/stage-package.sh BUILD_DIR DEPS_DIR OUT_DIR
#
# the two programs, Tcl/Tk's DLLs (with the zlib they need) and their library scripts under
# lib/ (where Tcl looks beside its DLL), the window's images and the official schema set.
set -euo pipefail
build=$1 deps=$2 out=$3
rm -rf "$out"
mkdir -p "$out/lib/tcl8/8.5"
cp "$build/veltrona.exe" "$build/veltrona-okno.exe" "$out/"
cp "$deps/bin/tcl86.dll" "$deps/bin/tk86.dll" "$deps/bin/zlib1.dll" "$out/"
cp -r "$deps/lib/tcl8.6" "$deps/lib/tk8.6" "$out/lib/"
# Tk's dialogs translate their texts with msgcat, a module of its own.
cp "$deps"/lib/tcl8/8.5/msgcat-*.tm "$out/lib/tcl8/8.5/"
# Tk's demos and their images are not part of the program.
rm -rf "$out/lib/tk8.6/demos" "$out/lib/tk8.6/images"
cp -r "$build/assets" "$out/assets"
mkdir -p "$out/schemas"
cp -r "$build/schemas/jpk_kr_pd_1-1" "$out/schemas/"
