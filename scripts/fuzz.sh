#!/usr/bin/env bash
# Fuzz the picture loader: one libFuzzer run per decoder, sharing the time.
#   fuzz.sh [seconds in all, default 60]
#   BUILD_DIR   build folder (default build-fuzz)
#   FUZZ_OUT    where corpora and findings go (default fuzz-out)
#   FUZZ_TYPES  decoders to run (default: every fuzz target the build made,
#               one per decoder of the picture type table)
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
nerumbo_install_packages "${NERUMBO_BUILD_PACKAGES[@]}" clang libclang-rt-14-dev

total=${1:-60}
BUILD_DIR=${BUILD_DIR:-build-fuzz}
FUZZ_OUT=${FUZZ_OUT:-fuzz-out}

cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    -DNERUMBO_BUILD_FUZZERS=ON -DNERUMBO_BUILD_TESTS=OFF
cmake --build "$BUILD_DIR" --target fuzzers

if [ -n "${FUZZ_TYPES:-}" ]; then
    read -r -a types <<<"$FUZZ_TYPES"
else
    types=()
    for target in "$BUILD_DIR"/fuzz/fuzz_picture_*; do
        types+=("${target##*/fuzz_picture_}")
    done
fi

per=$(( total / ${#types[@]} ))
(( per >= 1 )) || per=1
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}
# What system libraries keep for the life of the process is no finding: the
# fallback fonts Qt looks up through fontconfig for text in other scripts.
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/.ci/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
status=0
for type in "${types[@]}"; do
    corpus="$FUZZ_OUT/corpus/$type"
    findings="$FUZZ_OUT/findings/$type"
    mkdir -p "$corpus" "$findings"
    echo "=== fuzz_picture_$type for ${per}s ==="
    # A picture file is small; 2 GB of memory or 10 s for one input is a finding.
    if ! "$BUILD_DIR/fuzz/fuzz_picture_$type" "$corpus" "$BUILD_DIR/fuzz/seeds/$type" \
        -max_total_time="$per" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
        -malloc_limit_mb=2048 -artifact_prefix="$findings/" -print_final_stats=1 \
        2>"$FUZZ_OUT/$type.log"; then
        echo "fuzz_picture_$type found a fault; see $FUZZ_OUT/$type.log and $findings" >&2
        tail -n 40 "$FUZZ_OUT/$type.log" >&2
        status=1
    fi
    grep -E "stat::number_of_executed_units|Done [0-9]+ runs" "$FUZZ_OUT/$type.log" || true
done
exit $status
