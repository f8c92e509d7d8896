#!/usr/bin/env bash
# Install what the build needs, build Nerumbo and start it.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
nerumbo_install_packages "${NERUMBO_BUILD_PACKAGES[@]}"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DNERUMBO_BUILD_TESTS=OFF
cmake --build build
exec ./build/app/nerumbo "$@"
