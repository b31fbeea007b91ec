#!/usr/bin/env bash
# The Windows programs under Wine, beside the Linux build of the same sources:
#
#   tests/windows/wine_tests.sh WINDOWS_BUILD_DIR LINUX_BUILD_DIR
#
# WINDOWS_BUILD_DIR is where scripts/build-windows.sh left the installer and the staged
# package (what users install); LINUX_BUILD_DIR a Linux build whose `veltrona` gives the
# expected lines. The window's screenshots go to
# LINUX_BUILD_DIR/screenshots/. Every check prints PASS or FAIL; the status is the number of
# failures (0: all passed).
set -uo pipefail
# Everything runs on a display of its own: the window needs one, and Wine may open one.
if [ -z "${DISPLAY:-}" ]; then exec xvfb-run -a -s "-screen 0 1280x800x24" "$0" "$@"; fi
windows_build=$(cd "$1" && pwd)
linux_build=$(cd "$2" && pwd)
deps=$(cat "$windows_build/deps.txt")  # its tclsh holds a file open
installer=$(ls "$windows_build"/Veltrona-*-instalator.exe | head -1)
root=$(cd "$(dirname "$0")/../.." && pwd)
schema_relative="schemas/jpk_kr_pd_1-1/local/Schemat_JPK_KR_PD(1)_v1-1.xsd"

work=$(mktemp -d /tmp/veltrona-wine-XXXXXX)
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
trap '"$wineserver" -k >/dev/null 2>&1; rm -rf "$work"' EXIT
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
failures=0
pass() { echo "PASS  $1"; }
fail() { echo "FAIL  $1"; failures=$((failures + 1)); }

# A fresh Wine user: its %LOCALAPPDATA% starts empty.
"$wine" wineboot --init >/dev/null 2>&1
"$wineserver" -w
local_app_data="$WINEPREFIX/drive_c/users/$(id -un)/AppData/Local"

# The installer, silent as an administrator's deployment runs it: the programs, the schema
# set and Tk's scripts land in Program Files with a Start-menu entry; the rest of the tests
# run the installed programs.
"$wine" "$installer" /S >/dev/null 2>&1
"$wineserver" -w
package="$WINEPREFIX/drive_c/Program Files/Veltrona"
start_menu=$(find "$WINEPREFIX/drive_c" -name "Veltrona.lnk" | head -1)
if [ -f "$package/veltrona.exe" ] && [ -f "$package/veltrona-okno.exe" ] && [ -f "$package/lib/tk8.6/tk.tcl" ] &&
   [ -f "$package/$schema_relative" ] && [ -f "$package/odinstaluj.exe" ] && [ -n "$start_menu" ]; then
  pass "installer: both programs, Tk's scripts, the schema set, the uninstaller and the Start-menu entry"
else
  fail "installer: files missing in $package (Start menu: '${start_menu}')"
  package="$windows_build/package/Veltrona"
fi

# run_both NAME ARGUMENTS...: the same command line in two fresh folders that hold the
# examples and the schema, once with the Linux program and once with veltrona.exe; the
# lines (line ends aside) and the exit status must be the same.
run_both() {
  local name=$1
  shift
  local status_linux status_windows
  for side in linux windows; do
    mkdir -p "$work/$name/$side/Księgi Zażółć 2026"
    cp "$root"/examples/*.xml "$work/$name/$side/"
    cp "$root"/examples/*.xml "$work/$name/$side/Księgi Zażółć 2026/"
    cp "$root/examples/przyklad_poprawny.xml" "$work/$name/$side/Księgi Zażółć 2026/księga główna 2026.xml"
    cp -r "$package/schemas" "$work/$name/$side/"
  done
  # The Linux program gets an empty per-user folder too, as the fresh Wine user has.
  (cd "$work/$name/linux" && LOCALAPPDATA="$work/$name/linux/appdata" "$linux_build/veltrona" "$@" >stdout 2>stderr)
  status_linux=$?
  (cd "$work/$name/windows" && "$wine" "$package/veltrona.exe" "$@" >stdout 2>stderr)
  status_windows=$?
  tr -d '\r' <"$work/$name/windows/stdout" >"$work/$name/windows/lines"
  if [ "$status_linux" = "$status_windows" ] && cmp -s "$work/$name/linux/stdout" "$work/$name/windows/lines" &&
     [ -s "$work/$name/linux/stdout" ]; then
    pass "$name: the same $(wc -l <"$work/$name/linux/stdout") lines and status $status_linux"
  else
    fail "$name: status $status_linux on Linux, $status_windows under Wine"
    diff "$work/$name/linux/stdout" "$work/$name/windows/lines" | head -20
    head -5 "$work/$name/windows/stderr"
  fi
}

run_both valid_example --xml przyklad_poprawny.xml --xsd "$schema_relative" --out raport.html
run_both example_with_errors --xml przyklad_z_bledami.xml --xsd "$schema_relative" --out raport.html --show-issues 400
run_both polish_folder --folder "Księgi Zażółć 2026" --xsd "$schema_relative" --out "Raporty ąę/raport.html"
run_both bundled_schema_offline --xml przyklad_z_bledami.xml --out raport.html
if [ -f "$work/polish_folder/windows/Raporty ąę/raport.html" ] &&
   grep -q "księga główna 2026.xml" "$work/polish_folder/windows/Raporty ąę/raport.html"; then
  pass "polish_folder: the report is written under its Polish name and names the Polish file"
else
  fail "polish_folder: no report under 'Raporty ąę' naming 'księga główna 2026.xml'"
fi

# An existing report survives a write that fails: another program holds it open (as a browser
# or an editor on Windows does), so it cannot be replaced; no temporary file is left beside it.
(
  cd "$work/valid_example/windows" || exit 1
  echo "poprzedni raport" >held.html
  printf 'set f [open held.html r]\nputs ready\nflush stdout\nafter 60000\n' >hold.tcl
  "$wine" "$deps/bin/tclsh86.exe" hold.tcl >holder.out 2>&1 &
  holder=$!
  for _ in $(seq 100); do grep -q ready holder.out 2>/dev/null && break; sleep 0.2; done
  "$wine" "$package/veltrona.exe" --xml przyklad_poprawny.xml --xsd "$schema_relative" --out held.html >held.stdout 2>held.stderr
  echo $? >held.status
  "$wine" taskkill /f /im tclsh86.exe >/dev/null 2>&1
  wait "$holder"
)
held="$work/valid_example/windows"
# Wine keeps a file's NTFS streams (the mark of the program's own temporary files) as
# separate files named "file:stream"; only the temporary files themselves count.
leftovers=$(find "$held" -maxdepth 1 -name '.held-*.tmp' | wc -l)
if [ "$(cat "$held/held.status")" = 1 ] && [ "$(cat "$held/held.html")" = "poprzedni raport" ] && [ "$leftovers" = 0 ]; then
  pass "held_report: status 1, the previous report unchanged, no temporary file left"
else
  fail "held_report: status $(cat "$held/held.status"), report '$(head -c 40 "$held/held.html")', $leftovers temporary files"
fi

# The workbook of a user whose temporary folder has Polish letters (as "C:\Users\Łukasz\..."
# has): written under a Polish name, with the findings sheet the Linux program writes.
workbook_test() {
  local temp="$work/temp Zażółć" place="$work/workbook"
  mkdir -p "$temp" "$place/linux" "$place/windows"
  local variable
  for variable in TMP TEMP; do
    "$wine" reg add 'HKCU\Environment' /v "$variable" /t REG_SZ /d "Z:${temp//\//\\}" /f >/dev/null 2>&1
  done
  "$wineserver" -w
  local side
  for side in linux windows; do
    cp "$root/examples/przyklad_z_bledami.xml" "$place/$side/"
    cp -r "$package/schemas" "$place/$side/"
  done
  (cd "$place/linux" && LOCALAPPDATA="$place/linux/appdata" "$linux_build/veltrona" --xml przyklad_z_bledami.xml \
    --xsd "$schema_relative" --no-report --xlsx "Skoroszyt ąę.xlsx" >stdout 2>stderr)
  (cd "$place/windows" && "$wine" "$package/veltrona.exe" --xml przyklad_z_bledami.xml --xsd "$schema_relative" \
    --no-report --xlsx "Skoroszyt ąę.xlsx" >stdout 2>stderr)
  local status=$?
  # The findings sheet is the second one; the Linux program's is the expected content.
  local sheet="xl/worksheets/sheet2.xml"
  local read='import sys, zipfile; sys.stdout.buffer.write(zipfile.ZipFile(sys.argv[1]).read(sys.argv[2]))'
  local expected actual
  expected=$(python3 -c "$read" "$place/linux/Skoroszyt ąę.xlsx" "$sheet" 2>/dev/null | md5sum)
  actual=$(python3 -c "$read" "$place/windows/Skoroszyt ąę.xlsx" "$sheet" 2>/dev/null | md5sum)
  local left
  left=$(find "$temp" -mindepth 1 -maxdepth 1 ! -name '*:*' | wc -l)
  if [ "$status" = 1 ] && [ -f "$place/windows/Skoroszyt ąę.xlsx" ] && [ "$expected" = "$actual" ] &&
     grep -q "NIEZGODNE_Z_XSD" < <(python3 -c "$read" "$place/windows/Skoroszyt ąę.xlsx" "$sheet") && [ "$left" = 0 ]; then
    pass "workbook: written through a temporary folder with Polish letters, its findings as on Linux, nothing left there"
  else
    fail "workbook: status $status, findings sheet ${actual%% *} against ${expected%% *}, $left left in the temporary folder"
    head -5 "$place/windows/stderr"
  fi
}
workbook_test

# The window: started with an example (as when a file is dropped on its icon), it validates
# on the button, shows the file in red as "BŁĄD", and logs its start and its normal close.
window_test() {
  local shots="$linux_build/screenshots"
  mkdir -p "$shots"
  local example="$work/valid_example/windows/przyklad_z_bledami.xml"
  "$wine" "$package/veltrona-okno.exe" "$example" &
  local program=$!
  local window=""
  for _ in $(seq 150); do
    window=$(xdotool search --onlyvisible --name '^Veltrona$' 2>/dev/null | head -1)
    [ -n "$window" ] && break
    sleep 0.2
  done
  if [ -z "$window" ]; then
    fail "window: no window titled Veltrona appeared"
    kill "$program" 2>/dev/null
    return
  fi
  sleep 2
  import -window root "$shots/wine_main_window_before.png"
  # The button ZWERYFIKUJ sits at the right end of the toolbar row, in the window's navy: the
  # last navy run down the column 90 pixels from the right edge (a tall window's header band
  # above it is navy too; a short one has none).
  eval "$(xdotool getwindowgeometry --shell "$window")"
  local button_x=$((WIDTH - 90)) button_y
  button_y=$(convert "$shots/wine_main_window_before.png" -crop "1x${HEIGHT}+$((X + button_x))+${Y}" +repage txt:- |
    awk -F'[,:]' '/#2F2D5C/ { y = $2; if (y != last + 1) { start = y } last = y } END { print int((start + last) / 2) }')
  xdotool mousemove --window "$window" "$button_x" "$button_y" click 1
  sleep 5
  import -window root "$shots/wine_main_window.png"
  local red_before red_after
  red_before=$(convert "$shots/wine_main_window_before.png" txt:- | grep -ci '#A12B2B')
  red_after=$(convert "$shots/wine_main_window.png" txt:- | grep -ci '#A12B2B')
  if [ "$red_before" = 0 ] && [ "$red_after" -gt 20 ]; then
    pass "window: the example is shown as an error after the run ($red_after red pixels; screenshot $shots/wine_main_window.png)"
  else
    fail "window: red pixels of a failed file before $red_before, after $red_after"
  fi
  "$wine" taskkill /im veltrona-okno.exe >/dev/null 2>&1
  for _ in $(seq 100); do kill -0 "$program" 2>/dev/null || break; sleep 0.2; done
  if kill -0 "$program" 2>/dev/null; then
    fail "window: still running after it was asked to close"
    kill "$program"
  fi
  wait "$program"
  local status=$?
  local log="$local_app_data/Veltrona_Dane/startup.log"
  if [ "$status" = 0 ] && grep -q "START app" "$log" 2>/dev/null && grep -q "STOP app (normal close)" "$log"; then
    pass "window: status 0, start and normal close logged in %LOCALAPPDATA%\\Veltrona_Dane\\startup.log"
  else
    fail "window: status $status; log: $(tr '\n' '|' <"$log" 2>/dev/null)"
  fi
}
window_test

# The uninstaller takes away what the installer put there.
if [ -f "$package/odinstaluj.exe" ]; then
  "$wine" "$package/odinstaluj.exe" /S >/dev/null 2>&1
  "$wineserver" -w
  for _ in $(seq 50); do [ -e "$package/veltrona.exe" ] || break; sleep 0.2; done
  if [ ! -e "$package/veltrona.exe" ] && [ ! -e "$package/lib" ] && [ -z "$(find "$WINEPREFIX/drive_c" -name Veltrona.lnk)" ]; then
    pass "uninstaller: the programs, their folders and the Start-menu entry are gone"
  else
    fail "uninstaller: left $(ls "$package" 2>/dev/null | tr '\n' ' ')"
  fi
fi

echo "Wine tests: $failures failed"
exit "$failures"
