#!/usr/bin/env bash
# The papyrus' figures, each as a ratio against its floor measured in the same
# run: instruction counts from callgrind (stable on a noisy machine), and the
# whole process from start to first paint against a plain white window.
#   bench/measure.sh [build folder]      (default build-bench; configure it with
#                                         -DNERUMBO_BUILD_BENCHMARKS=ON, Release)
# Uses the display in DISPLAY when there is one, Qt's offscreen platform otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
if [ -z "${DISPLAY:-}" ]; then
    export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
fi
papyrus=$build/bench/bench_papyrus
startup=$build/bench/bench_startup
repeat=10

# Instructions of what the program collects between its toggles, or of the
# whole process when it has none.
instructions()
{
    local out
    out=$(mktemp)
    valgrind --tool=callgrind --callgrind-out-file="$out" "$@" >/dev/null 2>&1
    awk '/^(summary|totals):/ { print $2; exit }' "$out"
    rm -f "$out"
}

measure()
{
    instructions --collect-atstart=no "$papyrus" --measure "$1" "$repeat"
}

ratio()
{
    awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'
}

floor=$(measure floor)
translation=$(measure translation)
repaint=$(measure repaint)
echo "instructions per step ($repeat steps each)"
echo "  floor: 360 glyphs drawn with drawPixmap in one paint   $((floor / repeat))"
echo "  sample translation with its paint                     $((translation / repeat))  ratio $(ratio "$translation" "$floor")"
echo "  repaint with 360 cells                                $((repaint / repeat))  ratio $(ratio "$repaint" "$floor")"

empty=$(measure cells-0)
echo "growth: instructions per cell above the empty papyrus"
for n in 10 30 100 360; do
    total=$(measure "cells-$n")
    echo "  $n cells: $(( (total - empty) / repeat / n )) per cell"
done

minimalCount=$(instructions "$startup" --minimal)
papyrusCount=$(instructions "$startup")
echo "start to first paint, whole process"
echo "  instructions: minimal window $minimalCount, papyrus $papyrusCount, ratio $(ratio "$papyrusCount" "$minimalCount")"

# Wall time, the two alternating so that the machine's drift hits both alike.
wall()
{
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    echo $(( (end - start) / 1000 ))
}
median()
{
    sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
}
minimalTimes=()
papyrusTimes=()
for _ in $(seq 1 11); do
    minimalTimes+=("$(wall "$startup" --minimal)")
    papyrusTimes+=("$(wall "$startup")")
done
minimalWall=$(printf '%s\n' "${minimalTimes[@]}" | median)
papyrusWall=$(printf '%s\n' "${papyrusTimes[@]}" | median)
echo "  wall (median of 11): minimal window ${minimalWall} us, papyrus ${papyrusWall} us, ratio $(ratio "$papyrusWall" "$minimalWall")"

minimalRss=$("$startup" --minimal --rss | awk '{ print $NF }')
papyrusRss=$("$startup" --rss | awk '{ print $NF }')
echo "  resident memory at first paint: minimal window ${minimalRss} KiB, papyrus ${papyrusRss} KiB, ratio $(ratio "$papyrusRss" "$minimalRss")"
"$papyrus" --memory | sed 's/^/  /'
