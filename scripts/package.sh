#!/usr/bin/env bash
# Install what the build needs, make the release build in build/ (the one
# scripts/run.sh makes) and the Debian package from it, build/nerumbo_*.deb.
# Install it with: sudo apt-get install ./build/nerumbo_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
nerumbo_install_packages "${NERUMBO_BUILD_PACKAGES[@]}" "${NERUMBO_PACKAGE_PACKAGES[@]}"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DNERUMBO_BUILD_TESTS=OFF
cmake --build build
rm -f build/nerumbo_*.deb
(cd build && cpack -G DEB)
ls build/nerumbo_*.deb
