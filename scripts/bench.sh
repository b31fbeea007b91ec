#!/usr/bin/env bash
# Whole-program measurements on generated JPK_KR_PD files:
#
#   scripts/bench.sh [sizes in MB, default "10 100"] [work folder, default a new one in /tmp]
#
# Builds the release programs (in build-bench, or in $BUILD_DIR), then for each size writes
# a file valid against the official schema with bench/generate_jpk and measures, as whole
# processes, wall time and peak memory (GNU time) of xmllint (tree and --stream, with the
# schema), of xmllint --stream without a schema (reading only) and of veltrona on the same
# file and schema, the report included. Veltrona's own stage times come from the same run
# (VELTRONA_STAGE_TIMES). Beside them the targets: veltrona over xmllint --stream --schema
# (at most 0.5) and over xmllint --stream without a schema (at most 1). The summary gives
# veltrona's time over each xmllint's and the seconds per MB of each size ("none" for no size). A year as $SERIES_FILES files (default 12)
# of $SERIES_MB MB each (default 100; 0 leaves it out) that continue each other follows:
# validated in one run, where they are checked as a series, beside the same files validated
# one run each, where no series exists; both with one thread. Two more cases follow unless
# EXTRA_CASES=no: a file with
# about $FINDINGS findings (default 1000000) beside a valid file of the same size, and 200
# files of 1 MB in one run beside one such file, validated with one thread and with one
# per core (--jobs). Generated files are removed at the end.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
sizes=${1:-"10 100"}
[ "$sizes" = none ] && sizes=""
series_mb=${SERIES_MB:-100}
series_files=${SERIES_FILES:-12}
build=${BUILD_DIR:-"$root/build-bench"}
findings=${FINDINGS:-1000000}
extra_cases=${EXTRA_CASES:-yes}
# The official schema set with its imports rewritten to local files: it compiles offline.
schema="$root/schemas/jpk_kr_pd_1-1/local/Schemat_JPK_KR_PD(1)_v1-1.xsd"

if [ ! -x /usr/bin/time ] || ! /usr/bin/time -f '%e' true >/dev/null 2>&1; then
  echo "GNU time (/usr/bin/time, Debian package \"time\") is missing: run scripts/install-deps.sh" >&2
  exit 2
fi
command -v xmllint >/dev/null || { echo "xmllint is missing: run scripts/install-deps.sh" >&2; exit 2; }

if [ -n "${2:-}" ]; then
  mkdir -p "$2"
  work=$(mktemp -d "$(cd "$2" && pwd)/veltrona-bench.XXXXXX")
else
  work=$(mktemp -d /tmp/veltrona-bench.XXXXXX)
fi
trap 'rm -rf "$work"' EXIT

generator=()
command -v ninja >/dev/null 2>&1 && [ ! -f "$build/CMakeCache.txt" ] && generator=(-G Ninja)
cmake -S "$root" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release -DVELTRONA_BENCH=ON \
  -DVELTRONA_TESTS=OFF >"$work/cmake.log" || { cat "$work/cmake.log" >&2; exit 1; }
cmake --build "$build" -j2 --target veltrona generate_jpk >>"$work/cmake.log" || { tail -40 "$work/cmake.log" >&2; exit 1; }
veltrona="$build/veltrona"
generate="$build/bench/generate_jpk"

# measure NAME COMMAND...: runs the command with its output in $work/NAME.out and sets
# $status, $seconds and $mib (peak resident memory) from GNU time.
measure() {
  local name=$1
  shift
  status=0
  /usr/bin/time -f '%e %M' -o "$work/$name.time" "$@" >"$work/$name.out" 2>&1 || status=$?
  read -r seconds kib < <(tail -1 "$work/$name.time")
  mib=$(awk -v k="$kib" 'BEGIN { printf "%.1f", k / 1024 }')
}

# fits BYTES: true when 13 bytes of memory per byte of input are available for the tree
# that xmllint builds without --stream (about 12 bytes per byte of these files).
fits() {
  local available_kib
  available_kib=$(awk '/^MemAvailable:/ { print $2 }' /proc/meminfo)
  [ $(( $1 / 1024 * 13 )) -lt "$available_kib" ]
}

field() { awk -v key="$1" '$1 == key { print $2 }' "$2"; }
file_mb() { awk -v b="$(stat -c %s "$1")" 'BEGIN { printf "%.1f", b / 1e6 }'; }
count_findings() { sed -n 's/.*bledy=\([0-9]*\) ostrzezenia=\([0-9]*\).*/\1 errors, \2 warnings/p' "$1" | head -1; }

# stage_table FILE WALL: the stage lines summed per stage, with their share of WALL.
stage_table() {
  awk -v wall="$2" '
    { if (!($1 in sum)) order[n++] = $1; sum[$1] += $2; total += $2 }
    END {
      for (i = 0; i < n; i++) printf "    %-10s %9.3f s %6.1f %%\n", order[i], sum[order[i]], 100 * sum[order[i]] / wall
      printf "    %-10s %9.3f s %6.1f %%   (start, schema compilation, exit)\n", "other", wall - total, 100 * (wall - total) / wall
    }' "$1"
}

echo "Machine: $(nproc) cores, $(awk '/^MemTotal:/ { printf "%.1f GiB", $2 / 1048576 }' /proc/meminfo) memory," \
  "load average $(cut -d' ' -f1-3 /proc/loadavg) at the start; $(xmllint --version 2>&1 | head -1)"
echo "Work folder: $work"
echo

summary=()
for size in $sizes; do
  file="$work/jpk_${size}mb.xml"
  accounts=$(( size * 50 > 1000 ? size * 50 : 1000 ))
  contractors=$(( size * 20 > 200 ? size * 20 : 200 ))
  "$generate" --out "$file" --size-mb "$size" --accounts "$accounts" --contractors "$contractors" >"$work/generate.out"
  bytes=$(field bytes "$work/generate.out")
  mb=$(file_mb "$file")
  echo "== $mb MB: $(field entries "$work/generate.out") entries, $(field postings "$work/generate.out") postings," \
    "$accounts accounts, $contractors contractors (written at $(field mb_per_second "$work/generate.out") MB/s)"
  printf "   %-44s %9s %11s %9s\n" "program" "seconds" "peak MiB" "s per MB"
  declare -A time_of=() memory_of=()
  for tool in tree stream read veltrona; do
    if [ "$tool" = tree ] && ! fits "$bytes"; then
      printf "   %-44s   skipped: not enough free memory for its tree\n" "xmllint --nonet --noout --schema"
      time_of[tree]=0
      memory_of[tree]=0
      continue
    fi
    case $tool in
      tree) label="xmllint --nonet --noout --schema"; measure "$tool" xmllint --nonet --noout --schema "$schema" "$file" ;;
      stream) label="xmllint --nonet --noout --stream --schema"; measure "$tool" xmllint --nonet --noout --stream --schema "$schema" "$file" ;;
      read) label="xmllint --nonet --noout --stream (no schema)"; measure "$tool" xmllint --nonet --noout --stream "$file" ;;
      veltrona)
        label="veltrona --xml --xsd --out (report written)"
        rm -f "$work/stages.txt"
        measure "$tool" env VELTRONA_STAGE_TIMES="$work/stages.txt" "$veltrona" --xml "$file" --xsd "$schema" \
          --out "$work/report_${size}.html"
        ;;
    esac
    time_of[$tool]=$seconds
    memory_of[$tool]=$mib
    printf "   %-44s %9.2f %11.1f %9.4f\n" "$label" "$seconds" "$mib" "$(awk -v s="$seconds" -v m="$mb" 'BEGIN { print s / m }')"
  done
  echo "   veltrona result: $(count_findings "$work/veltrona.out")"
  awk -v v="${time_of[veltrona]}" -v t="${time_of[tree]}" -v s="${time_of[stream]}" -v r="${time_of[read]}" \
    -v m="${memory_of[veltrona]}" -v mt="${memory_of[tree]}" -v mb="$mb" 'BEGIN {
      if (t > 0) printf "   veltrona / xmllint tree: %.2fx time\n", v / t
      printf "   targets: veltrona / xmllint --stream --schema: %.2fx time (at most 0.50);", v / s
      printf " veltrona / xmllint --stream without schema: %.2fx time (at most 1.00)\n", v / r
      printf "   veltrona peak memory: %.1f MiB = %.2f x the file", m, m * 1.048576 / mb
      if (mt > 0) printf " (xmllint tree: %.1f x)", mt * 1.048576 / mb
      printf "\n"
    }'
  echo "   veltrona stages (same run):"
  stage_table "$work/stages.txt" "${time_of[veltrona]}"
  summary+=("$(printf "%8s %10.2f %10.2f %10.2f %10.2f %10.1f %10.1f %8.2f %8.2f %8.2f %10.4f" "$mb" "${time_of[tree]}" \
    "${time_of[stream]}" "${time_of[read]}" "${time_of[veltrona]}" "${memory_of[tree]}" "${memory_of[veltrona]}" \
    "$(awk -v v="${time_of[veltrona]}" -v t="${time_of[tree]}" 'BEGIN { print (t > 0 ? v / t : 0) }')" \
    "$(awk -v v="${time_of[veltrona]}" -v s="${time_of[stream]}" 'BEGIN { print v / s }')" \
    "$(awk -v v="${time_of[veltrona]}" -v r="${time_of[read]}" 'BEGIN { print v / r }')" \
    "$(awk -v v="${time_of[veltrona]}" -v m="$mb" 'BEGIN { print v / m }')")")
  echo
  rm -f "$file" "$work/report_${size}.html"
done

if [ ${#summary[@]} -gt 0 ]; then
  echo "Summary (seconds and peak MiB of whole processes; v/ = veltrona's time over xmllint's;"
  echo "stream = xmllint --stream --schema, read = xmllint --stream without schema)"
  printf "%8s %10s %10s %10s %10s %10s %10s %8s %8s %8s %10s\n" "MB" "tree s" "stream s" "read s" "veltrona s" \
    "tree MiB" "velt. MiB" "v/tree" "v/stream" "v/read" "s per MB"
  printf "%s\n" "${summary[@]}"
  echo
fi

# A year split into files: the series check keeps each file's figures per account and its
# entry numbers until the last file is read, then compares them.
if [ "$series_mb" != 0 ]; then
  mkdir -p "$work/series"
  "$generate" --out "$work/series/rok.xml" --files "$series_files" --size-mb "$series_mb" --accounts 5000 \
    --contractors 2000 >"$work/generate.out"
  echo "== a year in $series_files files of $series_mb MB ($(awk '$1 == "bytes" { printf "%.0f", $2 / 1e6 }' "$work/generate.out") MB in all, 5000 accounts)"
  printf "   %-44s %9s %11s   %s\n" "case" "seconds" "peak MiB" "result"
  measure series "$veltrona" --folder "$work/series" --xsd "$schema" --out "$work/report_series.html" --jobs 1
  series_seconds=$seconds
  printf "   %-44s %9.2f %11.1f   %s\n" "one run: files and series" "$seconds" "$mib" \
    "$(grep -c '^OK ' "$work/series.out") lines OK; $(grep '^[^ ]* *Seria plików' "$work/series.out" | awk '{ print $1 }')"
  total=0
  peak=0
  for file in "$work"/series/*.xml; do
    measure single "$veltrona" --xml "$file" --xsd "$schema" --out "$work/report_series.html"
    total=$(awk -v a="$total" -v b="$seconds" 'BEGIN { print a + b }')
    peak=$(awk -v a="$peak" -v b="$mib" 'BEGIN { print (b > a ? b : a) }')
  done
  printf "   %-44s %9.2f %11.1f   %s\n" "one run per file, no series" "$total" "$peak" "sum of times, highest peak"
  awk -v a="$series_seconds" -v b="$total" 'BEGIN { printf "   series run over separate runs: %.3fx\n", a / b }'
  rm -rf "$work/series" "$work/report_series.html"
  echo
fi

# A correction beside its original: two files of $COMPARE_MB MB each (default 1000; 0 leaves
# it out) that differ in the header's CelZlozenia and DataWytworzeniaJPK and in the D_10 of
# 100 entries spread over the file. Validating both in one run is set beside the same run
# with --porownaj, which also compares them (entries spilled to disk in sorted runs).
compare_mb=${COMPARE_MB:-1000}
if [ "$compare_mb" != 0 ]; then
  "$generate" --out "$work/pierwotny.xml" --size-mb "$compare_mb" --accounts 5000 >"$work/generate.out"
  compare_entries=$(field entries "$work/generate.out")
  stride=$(( compare_entries / 100 > 0 ? compare_entries / 100 : 1 ))
  awk -v stride="$stride" '
    /CelZlozenia>1</ && !purpose { sub(/CelZlozenia>1</, "CelZlozenia>2<"); purpose = 1 }
    /DataWytworzeniaJPK>/ && !created { sub(/>[^<]*</, ">2025-06-02T08:00:00Z<"); created = 1 }
    /<([A-Za-z_]+:)?D_10>/ { if (++seen % stride == 0 && changed < 100) { sub(/D_10>/, "D_10>KOREKTA "); changed++ } }
    { print }' "$work/pierwotny.xml" >"$work/korekta.xml"
  echo "== a correction beside its original: 2 files of $(file_mb "$work/pierwotny.xml") MB, $compare_entries entries each, 100 entries changed"
  printf "   %-44s %9s %11s   %s\n" "case" "seconds" "peak MiB" "result"
  measure both "$veltrona" --xml "$work/pierwotny.xml" "$work/korekta.xml" --xsd "$schema" \
    --out "$work/report_compare.html" --jobs 1
  both_seconds=$seconds
  printf "   %-44s %9.2f %11.1f   %s\n" "both validated, --jobs 1" "$seconds" "$mib" "exit status $status"
  measure compare "$veltrona" --porownaj "$work/pierwotny.xml" "$work/korekta.xml" --xsd "$schema" \
    --out "$work/report_compare.html" --jobs 1
  printf "   %-44s %9.2f %11.1f   %s\n" "both validated and compared (--porownaj)" "$seconds" "$mib" "exit status $status"
  echo "   $(grep -o 'Porównanie korekty z plikiem pierwotnym.*' "$work/compare.out" | head -1)"
  awk -v a="$seconds" -v b="$both_seconds" 'BEGIN { printf "   with the comparison over validation alone: %.3fx\n", a / b }'
  rm -f "$work/pierwotny.xml" "$work/korekta.xml" "$work/report_compare.html"
  echo
fi

[ "$extra_cases" = no ] && exit 0

# Many findings: every posting of the balanced entries (about 15 in 16; off-balance
# entries carry no errors) has an amount with a decimal comma, one schema finding each,
# so somewhat fewer than $findings; the valid file has the same entries with decimal
# points, so both files have exactly the same size. Each run stops after
# $FINDINGS_TIMEOUT seconds (default 600); the peak memory is then the one reached until
# that moment.
entries=$(( findings / 20 ))
limit=${FINDINGS_TIMEOUT:-600}
printf "== up to %s findings beside none, same size (%s entries of 20 postings, at most %s s a run)\n" "$findings" "$entries" "$limit"
printf "   %-28s %8s %9s %11s   %s\n" "case" "MB" "seconds" "peak MiB" "veltrona result"
declare -A findings_time=() findings_memory=() excerpts_time=()
# A thousandth of the postings spoiled spreads findings over the whole file: the reading of
# their lines then goes to its end, the most that reading can cost.
for density in 0 0.001 1; do
  file="$work/findings_$density.xml"
  "$generate" --out "$file" --entries "$entries" --postings 20 --accounts 2000 --contractors $(( entries / 2 )) \
    --error-density "$density" --error-kinds amount >"$work/generate.out"
  label=$([ "$density" = 0 ] && echo "valid" || echo "$(field broken_amounts "$work/generate.out") broken amounts")
  rm -f "$work/stages.txt"
  measure findings timeout "$limit" env VELTRONA_STAGE_TIMES="$work/stages.txt" "$veltrona" --xml "$file" \
    --xsd "$schema" --out "$work/report_findings.html"
  result=$(count_findings "$work/findings.out")
  [ "$status" = 124 ] && result="stopped after $limit s; last finished stage: $(awk 'END { print $1 }' "$work/stages.txt")"
  printf "   %-28s %8s %9.2f %11.1f   %s\n" "$label" "$(file_mb "$file")" "$seconds" "$mib" "$result"
  [ "$status" != 124 ] && stage_table "$work/stages.txt" "$seconds" | grep -E "stream|finish|excerpts|report|other"
  excerpts_time[$density]=$(awk '$1 == "excerpts" { sum += $2 } END { printf "%.3f", sum }' "$work/stages.txt")
  findings_time[$density]=$seconds
  findings_memory[$density]=$mib
  rm -f "$file" "$work/report_findings.html"
done
awk -v t="${findings_time[1]}" -v m1="${findings_memory[1]}" -v m0="${findings_memory[0]}" \
  'BEGIN { printf "   with findings: %.2f s; peak memory %.1f MiB above the valid file\n", t, m1 - m0 }'
for density in 0.001 1; do
  awk -v d="$density" -v e="${excerpts_time[$density]}" -v t="${findings_time[$density]}" \
    'BEGIN { printf "   lines behind the findings (density %s): %.3f s of %.2f s = %.1f %% more than without\n", d, e, t, 100 * e / (t - e) }'
done
echo

# Many files in one run: each result stays in memory until the report is written. The
# folder is validated with one thread and with one per core (--jobs), for the speed-up.
cores=$(nproc)
echo "== 200 files of 1 MB in one run beside one 1 MB file"
mkdir -p "$work/many"
for seed in $(seq 1 200); do
  "$generate" --out "$work/many/jpk_$seed.xml" --size-mb 1 --seed "$seed" >/dev/null
done
printf "   %-28s %9s %11s   %s\n" "case" "seconds" "peak MiB" "report stage"
declare -A folder_time=()
for case_name in one jobs1 jobsN; do
  rm -f "$work/stages.txt"
  case $case_name in
    one)
      measure files env VELTRONA_STAGE_TIMES="$work/stages.txt" "$veltrona" --xml "$work/many/jpk_1.xml" \
        --xsd "$schema" --out "$work/report_files.html"
      label="1 file"
      ;;
    jobs1)
      measure files env VELTRONA_STAGE_TIMES="$work/stages.txt" "$veltrona" --folder "$work/many" \
        --xsd "$schema" --out "$work/report_files.html" --jobs 1
      label="200 files, --jobs 1"
      ;;
    jobsN)
      measure files env VELTRONA_STAGE_TIMES="$work/stages.txt" "$veltrona" --folder "$work/many" \
        --xsd "$schema" --out "$work/report_files.html" --jobs "$cores"
      label="200 files, --jobs $cores"
      ;;
  esac
  folder_time[$case_name]=$seconds
  printf "   %-28s %9.2f %11.1f   %s s\n" "$label" "$seconds" "$mib" "$(field report "$work/stages.txt")"
done
awk -v one="${folder_time[jobs1]}" -v many="${folder_time[jobsN]}" -v cores="$cores" \
  'BEGIN { printf "   speed-up of %d threads over 1: %.2fx\n", cores, one / many }'
rm -rf "$work/many" "$work/report_files.html"
