#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each one in turn:
#   scripts/fuzz.sh [seconds-per-target] [build-dir]
# Every target starts from a fresh working corpus in the build folder, seeded from
# fuzz/corpus/<target>/ (both XML targets share fuzz/corpus/validate_file/ and also take the
# test and example files), with its dictionary from fuzz/dict/. Findings are kept in <build-dir>/fuzz-artifacts/<target>/.
# Each fuzzer runs with few file descriptors and its own temporary folder (in memory when
# /dev/shm is there: the report's fsync would otherwise dominate), which must be empty
# afterwards, so that files or descriptors left behind by a run show up as failures.
# Exits non-zero when any target crashed, leaked, timed out or ran out of memory.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-20}
build=${2:-"$root/build-fuzz"}
build=$(mkdir -p "$build" && cd "$build" && pwd)

generator=()
command -v ninja >/dev/null 2>&1 && generator=(-G Ninja)
if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DVELTRONA_FUZZ=ON -DVELTRONA_TESTS=OFF -DVELTRONA_BENCH=OFF
else
  cmake -S "$root" -B "$build" -DVELTRONA_FUZZ=ON
fi

targets=()
for source in "$root"/fuzz/*_fuzz.cpp; do
  targets+=("$(basename "$source" .cpp)")
done
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}"

# The seed folder, the dictionary and the seed files from elsewhere of one target.
seed_folder_of() {
  case $1 in
    validate_file*|compiled_validator*) echo "$root/fuzz/corpus/validate_file" ;;
    *) echo "$root/fuzz/corpus/$1" ;;
  esac
}
dictionary_of() {
  case $1 in
    validate_file*|compiled_validator*) echo "$root/fuzz/dict/jpk_xml.dict" ;;
    *) echo "$root/fuzz/dict/$1.dict" ;;
  esac
}
extra_seeds_of() {
  case $1 in
    validate_file*|compiled_validator*) ls "$root"/tests/data/xml/*.xml "$root"/examples/*.xml ;;
    schema_download) ls "$root"/examples/*.xsd ;;
  esac
}

export ASAN_OPTIONS=detect_leaks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

temp_root="$build/fuzz-run"
[ -d /dev/shm ] && [ -w /dev/shm ] && temp_root=/dev/shm
scratch=
trap 'if [ -n "$scratch" ]; then rm -rf "$scratch"; fi' EXIT

failed=()
for target in "${targets[@]}"; do
  thing=${target%_fuzz}
  if ! grep -q "^| \`FUZZ-$thing\` |" "$root/docs/hostile_inputs.md"; then
    echo "   FAILED: $target has no row FUZZ-$thing in docs/hostile_inputs.md" >&2
    failed+=("$target")
    continue
  fi
  work="$build/fuzz-run/$thing"
  artifacts="$build/fuzz-artifacts/$thing"
  rm -rf "$work"
  mkdir -p "$work/corpus" "$artifacts"
  scratch=$(mktemp -d "$temp_root/veltrona-fuzz-$thing.XXXXXX")
  seeds=$(seed_folder_of "$thing")
  if [ -d "$seeds" ]; then
    find "$seeds" -maxdepth 1 -type f -exec cp {} "$work/corpus/" \;
  fi
  while IFS= read -r seed; do
    [ -n "$seed" ] && cp "$seed" "$work/corpus/"
  done < <(extra_seeds_of "$thing")
  options=(-max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1
           -artifact_prefix="$artifacts/")
  dictionary=$(dictionary_of "$thing")
  [ -f "$dictionary" ] && options+=(-dict="$dictionary")

  echo "== $target: $seconds s, corpus $(ls "$work/corpus" | wc -l) seeds"
  status=0
  (cd "$work" && { ulimit -Sn 256 2>/dev/null || true; } && TMPDIR="$scratch" "$build/fuzz/$target" "${options[@]}" "$work/corpus") \
    >"$work/log.txt" 2>&1 || status=$?
  grep -E '^(#[0-9]+[[:space:]]+DONE|Done [0-9]+ runs|stat::number_of_executed_units|stat::peak_rss_mb)' \
    "$work/log.txt" || true
  echo "   corpus now $(ls "$work/corpus" | wc -l) inputs; log $work/log.txt"
  if [ "$status" -ne 0 ]; then
    echo "   FAILED with status $status; findings in $artifacts" >&2
    grep -E '^(==[0-9]+==ERROR|SUMMARY|.*runtime error|veltrona fuzz:|terminate called)' "$work/log.txt" | head -5 >&2 || true
    failed+=("$target")
  elif [ -n "$(ls -A "$scratch")" ]; then
    echo "   FAILED: files left behind: $(ls -A "$scratch" | head -3 | tr '\n' ' ')" >&2
    failed+=("$target")
  fi
  rm -rf "$scratch"
  scratch=
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "Fuzz targets with findings: ${failed[*]}" >&2
  exit 1
fi
echo "All ${#targets[@]} fuzz targets ran $seconds s each without findings."
