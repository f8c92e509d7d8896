#!/usr/bin/env bash
# Install what the build and the tests need, build and run every test.
#   BUILD_DIR      build folder (default build-tests)
#   CMAKE_ARGS     extra arguments for the configure step
#   NERUMBO_SKIP_WEB=1   leave out the web edition (built and tested elsewhere)
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
nerumbo_install_packages "${NERUMBO_BUILD_PACKAGES[@]}" "${NERUMBO_TEST_PACKAGES[@]}"
BUILD_DIR=${BUILD_DIR:-build-tests}
# shellcheck disable=SC2086
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNERUMBO_BUILD_TESTS=ON ${CMAKE_ARGS:-}
cmake --build "$BUILD_DIR"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$BUILD_DIR" --output-on-failure --timeout 300

# The web edition: the site built, its modules type-checked, and the browser
# tests in Chromium, which compare the page's core with this build's.
if [ "${NERUMBO_SKIP_WEB:-0}" != 1 ]; then
    # A node from elsewhere carries its own npm (and refuses Debian's): what
    # is on the PATH counts.
    nerumbo_install_packages "${NERUMBO_WEB_PACKAGES[@]}" "${NERUMBO_WEB_TEST_PACKAGES[@]}"
    bash scripts/web.sh --build-only
    npm ci --no-audit --no-fund
    npm run check
    NERUMBO_DUMP_TEXTS="$BUILD_DIR/tests/core/nerumbo_dump_texts" NERUMBO_CLI="$BUILD_DIR/app/nerumbo" npm test
fi
