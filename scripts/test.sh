#!/usr/bin/env bash
# Install what the build and the tests need, build and run every test.
#   BUILD_DIR      build folder (default build-tests)
#   CMAKE_ARGS     extra arguments for the configure step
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
