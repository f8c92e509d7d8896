#!/usr/bin/env bash
# The class sheets against their floor, both from the command line in the same
# run: 30 pupils' sheets as one PDF, against the papyrus of the sample text
# saved as a PNG at twice its size. Instruction counts of the whole process
# (callgrind, stable on a busy machine) and wall time, the two runs
# alternating so that the machine's drift hits both alike.
#   bench/class_sheets.sh [build folder]   (default build-bench, Release)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-bench}
nerumbo=$build/app/nerumbo
export QT_QPA_PLATFORM=offscreen
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

printf '%s\n' Giulia Marco Zoë "D'Amico" "Maria Teresa" Niccolò Anna Luca Sofia Leonardo Aurora Francesco \
    Ginevra Alessandro Alice Lorenzo Beatrice Mattia Emma Tommaso Giorgia Riccardo Vittoria Edoardo Martina \
    Gabriele Chiara Andrea Greta Mariaclementinafrancesca >"$work/nomi.txt"
sample="Ciao Roma, questo è il papiro di una classe che scrive i suoi nomi in geroglifici"

floor() { "$nerumbo" --text "$sample" --output "$work/papiro.png"; }
sheets() { "$nerumbo" --sheets "$work/nomi.txt" --output "$work/classe.pdf" 2>/dev/null; }

instructions()
{
    local out
    out=$(mktemp)
    valgrind --tool=callgrind --callgrind-out-file="$out" "$@" >/dev/null 2>&1 || true
    awk '/^(summary|totals):/ { print $2; exit }' "$out"
    rm -f "$out"
}

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

if command -v valgrind >/dev/null; then
    a=$(instructions "$nerumbo" --text "$sample" --output "$work/papiro.png")
    b=$(instructions "$nerumbo" --sheets "$work/nomi.txt" --output "$work/classe.pdf")
    echo "instructions, whole process"
    echo "  floor: papyrus PNG at 2x      $a"
    echo "  30 pupils' sheets as PDF      $b  ratio $(ratio "$b" "$a")  (target <= 4)"
fi

times_a=()
times_b=()
for _ in 1 2 3 4 5; do
    s=$(date +%s.%N); floor; e=$(date +%s.%N); times_a+=("$(awk -v s="$s" -v e="$e" 'BEGIN { print e - s }')")
    s=$(date +%s.%N); sheets; e=$(date +%s.%N); times_b+=("$(awk -v s="$s" -v e="$e" 'BEGIN { print e - s }')")
done
median() { printf '%s\n' "$@" | sort -g | sed -n 3p; }
ma=$(median "${times_a[@]}")
mb=$(median "${times_b[@]}")
echo "wall time, median of 5"
echo "  floor: papyrus PNG at 2x      ${ma} s"
echo "  30 pupils' sheets as PDF      ${mb} s  ratio $(ratio "$mb" "$ma")  (target <= 4)"
echo "size of the sheets: $(stat -c %s "$work/classe.pdf") bytes (target <= 1048576); pages: $(pdfinfo "$work/classe.pdf" | awk '/^Pages:/ { print $2 }')"
