#!/usr/bin/env bash
# The habits CI checks: formatting (clang-format, Prettier), static analysis
# of our C++ (clang-tidy with .clang-tidy, clazy with the checks in .clazy)
# and ESLint over the web edition. Exits non-zero on any finding.
#   BUILD_DIR   a configured and built tree whose compile_commands.json and
#               generated headers (ui_*.h, moc) the analysers read
#               (default build-tests; CI passes its own)
#   LINT_JOBS   files analysed at once (default: the number of cores)
#   LINT_ONLY   a subset: any of format, tidy, clazy, web (default: all)
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
nerumbo_install_packages "${NERUMBO_LINT_PACKAGES[@]}"

BUILD_DIR=${BUILD_DIR:-build-tests}
JOBS=${LINT_JOBS:-$(nproc)}
ONLY=${LINT_ONLY:-format tidy clazy web}
failed=()

wants() { [[ " $ONLY " == *" $1 "* ]]; }

# Our C++, tracked files only: never a build tree or a vendored header.
mapfile -t cxx < <(git ls-files '*.cpp' '*.h')
# What the analysers look at: the product's sources. Tests, benchmarks, fuzz
# targets and tools are formatted but not analysed, to keep CI's time.
# (A pathspec's * spans folders: picture/tiff/ and the like are in.)
mapfile -t analysed < <(git ls-files 'app/*.cpp' 'core/*.cpp' 'drawing/*.cpp' 'messages/*.cpp' \
    'output/*.cpp' 'picture/*.cpp' 'windows/*.cpp')

timed()
{
    local name=$1 start=$SECONDS
    shift
    echo "--- $name"
    if "$@"; then
        echo "--- $name: clean ($((SECONDS - start)) s)"
    else
        echo "--- $name: FINDINGS ($((SECONDS - start)) s)"
        failed+=("$name")
    fi
}

if wants format; then
    timed "clang-format" clang-format --dry-run -Werror "${cxx[@]}"
fi

if wants tidy || wants clazy; then
    if [ ! -f "$BUILD_DIR/compile_commands.json" ]; then
        echo "no $BUILD_DIR/compile_commands.json: configure and build first (scripts/test.sh)" >&2
        exit 1
    fi
fi

# GCC's warning flags in the compile commands are unknown to clang.
clang_args=(-extra-arg=-Wno-unknown-warning-option -extra-arg=-Wno-unused-command-line-argument)

if wants tidy; then
    timed "clang-tidy (bugprone, performance, clang-analyzer)" \
        run-clang-tidy -quiet -p "$BUILD_DIR" -j "$JOBS" "${clang_args[@]}" "${analysed[@]/#/$PWD/}"
fi

clazy_one()
{
    local output
    output=$(clazy-standalone -p "$BUILD_DIR" -checks="$(tr -d ' \n' < .clazy)" \
        --header-filter='/(app|core|drawing|messages|output|picture|windows)/([^/]+/)?[^/]+\.h$' \
        --ignore-dirs="(build|/usr/)" --extra-arg=-Wno-unknown-warning-option --extra-arg=-Wno-unused-command-line-argument "$1" 2>&1) || true
    [ -z "$output" ] || printf '%s\n' "$output"
    [[ $output != *warning:* && $output != *error:* ]]
}
clazy_all()
{
    export -f clazy_one
    export BUILD_DIR
    printf '%s\0' "${analysed[@]}" | xargs -0 -n 1 -P "$JOBS" bash -c 'clazy_one "$1"' _
}
if wants clazy; then
    timed "clazy (level 1)" clazy_all
fi

if wants web; then
    if [ ! -x node_modules/.bin/eslint ]; then
        nerumbo_install_packages "${NERUMBO_WEB_PACKAGES[@]}"
        command -v npm >/dev/null || nerumbo_install_packages npm
        npm ci --no-audit --no-fund
    fi
    timed "ESLint" npx eslint web tests/web bench/web
    timed "Prettier" npx prettier --check 'web/**/*.{mjs,js,css}' 'tests/web/**/*.mjs' 'bench/web/**/*.mjs'
fi

if [ ${#failed[@]} -ne 0 ]; then
    echo "lint: findings in: ${failed[*]}" >&2
    exit 1
fi
echo "lint: clean"
