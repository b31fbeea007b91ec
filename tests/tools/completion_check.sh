#!/usr/bin/env bash
# The bash completion offers the options and, after an option that takes a file, the files of
# its kind and folders to go into.
# Usage: completion_check.sh COMPLETION_FILE VELTRONA_BINARY
set -u
completion=$(realpath "$1")
binary=$(realpath "$2")
# shellcheck source=/dev/null
source "$completion"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1
mkdir podfolder
touch ksiegi.xml KSIEGI2.XML mapa.csv schemat.xsd notatka.txt raport.html wyniki.xlsx

failures=0
# complete WORDS... -> the sorted offers, one line
offers() {
    COMP_WORDS=(veltrona "$@")
    COMP_CWORD=$(( ${#COMP_WORDS[@]} - 1 ))
    COMPREPLY=()
    _veltrona
    printf '%s\n' "${COMPREPLY[@]}" | sed '/^$/d' | sort | tr '\n' ' ' | sed 's/ $//'
}
expect() {
    local want=$1; shift
    local got
    got=$(offers "$@")
    if [ "$got" != "$want" ]; then
        echo "FAIL: veltrona $* -> [$got], expected [$want]"
        failures=$((failures + 1))
    fi
}

expect "--xlsx --xml --xsd" --x
expect "--pd-map --poprzedni-rok --porownaj" --p
expect "podfolder schemat.xsd" --xsd ""
expect "mapa.csv podfolder" --pd-map ""
expect "mapa.csv podfolder" --rpd-expected ""
expect "KSIEGI2.XML ksiegi.xml podfolder" --xml ""
expect "KSIEGI2.XML ksiegi.xml podfolder" --xml ksiegi.xml ""
expect "KSIEGI2.XML ksiegi.xml podfolder" --poprzedni-rok ""
expect "KSIEGI2.XML ksiegi.xml podfolder" --porownaj ksiegi.xml ""
expect "podfolder" --folder ""
expect "podfolder raport.html" --out ""
expect "podfolder wyniki.xlsx" --xlsx ""
expect "" --jobs ""
expect "--recursive" --folder podfolder --rec

# Every option of the program's help is offered.
all=$(offers -)
helped=$("$binary" --help | grep -oE '(^|[ ,[])--[a-z][a-z-]*' | grep -oE -- '--[a-z-]+' | sort -u)
if [ "$(echo "$helped" | wc -w)" -lt 10 ]; then
    echo "FAIL: no option list from $binary --help"
    failures=$((failures + 1))
fi
for option in $helped; do
    case " $all " in
        *" $option "*) ;;
        *) echo "FAIL: option of --help not completed: $option"; failures=$((failures + 1)) ;;
    esac
done
[ "$failures" -eq 0 ]
