#!/usr/bin/env bash
# Camera- and scanner-sized photos as the papyrus on the command line: the
# time and peak memory of each run, and the size of the SVG and PDF saved
# with one of them. The pictures are made here (make_large_pictures), never
# kept in the repository.
#   bench/large_pictures.sh [build folder] [picture folder]
#                                     (defaults: build, a temporary folder)
#   RUNS=5 bench/large_pictures.sh …  the median of five runs of each
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
pictures=${2:-}
nerumbo=$build/app/nerumbo
if [ -z "$pictures" ]; then
    pictures=$(mktemp -d)
    trap 'rm -rf "$pictures"' EXIT
fi
maker=$pictures/make_large_pictures
if [ ! -x "$maker" ]; then
    c++ -std=c++20 -O2 bench/make_large_pictures.cpp -o "$maker" -lpng -ltiff -ljpeg
fi
[ -f "$pictures/camera8-progressive.jpg" ] || "$maker" "$pictures"

out=$(mktemp -d)
runs=${RUNS:-1}
# The median of the runs for the time; the CPU time (user + system) and the peak memory of that run.
# "× none": the time as a multiple of the first row's, the same command without a picture.
printf '%-24s %8s %9s %7s %12s %9s\n' picture "file MB" "seconds" "× none" "CPU seconds" "peak MB"
# The floor: the same command on the papyrus texture, no picture of one's own.
for name in none camera8.png camera16.png camera8.tif camera16.tif camera8.bmp scan8.png scan8.tif camera8.jpg \
    camera8-progressive.jpg; do
    papyrus=()
    [ "$name" = none ] || papyrus=(--papyrus "$pictures/$name")
    : >"$out/runs"
    for ((run = 0; run < runs; run++)); do
        /usr/bin/time -f '%e %U %S %M' -o "$out/time" \
            "$nerumbo" --text Ciao "${papyrus[@]}" --output "$out/out.png" 2>/dev/null || true
        cat "$out/time" >>"$out/runs"
    done
    read -r seconds user system kilobytes < <(sort -n "$out/runs" | sed -n "$(((runs + 1) / 2))p")
    bytes=0
    [ "$name" = none ] || bytes=$(stat -c %s "$pictures/$name")
    [ "$name" = none ] && floor=$seconds
    printf '%-24s %8.0f %9s %7.2f %12.2f %9.0f\n' "$name" "$((bytes / 1000000))" "$seconds" \
        "$(awk -v t="$seconds" -v f="$floor" 'BEGIN { print f > 0 ? t / f : 0 }')" \
        "$(awk -v u="$user" -v s="$system" 'BEGIN { print u + s }')" "$((kilobytes / 1024))"
done
for papyrus in standard "$pictures/camera8.png"; do
    args=()
    [ "$papyrus" = standard ] || args=(--papyrus "$papyrus")
    for format in svg pdf; do
        "$nerumbo" --text Ciao "${args[@]}" --output "$out/out.$format"
        printf '%-14s %s %s bytes\n' "$(basename "$papyrus")" "$format" "$(stat -c %s "$out/out.$format")"
    done
done
rm -rf "$out"
