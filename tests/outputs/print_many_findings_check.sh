#!/usr/bin/env bash
# The terminal program's report of a file with 21,000 findings prints to PDF in headless Chromium
# within a minute, and the paper carries the findings grouped by code.
# usage: print_many_findings_check.sh GENERATE_JPK VELTRONA
set -euo pipefail
generate=$1
veltrona=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export HOME="$work/home" LOCALAPPDATA="$work/appdata"
mkdir -p "$HOME" "$LOCALAPPDATA"

# 7,500 journal entries whose every posting has an amount with a decimal comma: 21,018 schema
# errors, two control sums that differ and one warning about the numbers.
"$generate" --out "$work/bledy.xml" --entries 7500 --error-density 1 --error-kinds amount >/dev/null
status=0
"$veltrona" --xml "$work/bledy.xml" --offline --out "$work/raport.html" --show-issues 0 >/dev/null 2>&1 || status=$?
if [ "$status" -ne 1 ]; then echo "veltrona ended with $status, not 1 (a file with errors)"; exit 1; fi

chromium=$(command -v chromium || command -v chromium-browser || true)
if [ -z "$chromium" ]; then echo "chromium is not installed; scripts/install-deps.sh installs it"; exit 1; fi
sandbox=()
if [ "$(id -u)" -eq 0 ]; then sandbox=(--no-sandbox); fi
started=$(date +%s)
if ! timeout 60 "$chromium" --headless --disable-gpu --no-first-run --disable-background-networking \
    --disable-component-update --disable-sync "${sandbox[@]}" --user-data-dir="$work/profile" \
    --no-pdf-header-footer --print-to-pdf="$work/raport.pdf" "file://$work/raport.html" >/dev/null 2>&1; then
  echo "printing did not end within 60 s"
  exit 1
fi
echo "printed in $(( $(date +%s) - started )) s"
if [ ! -s "$work/raport.pdf" ]; then echo "no PDF was written"; exit 1; fi

text=$(pdftotext -enc UTF-8 "$work/raport.pdf" - | tr -d ' \n\f')
for part in "NIEZGODNE_Z_XSD·XSD·21018błędów" "BLEDNE_LICZBY·" "Dalsze20968ustaleńztymkodem,wwierszach:"; do
  case "$text" in
    *"$part"*) ;;
    *) echo "the printed report lacks: $part"; exit 1 ;;
  esac
done
echo "the findings are grouped by code on paper"
