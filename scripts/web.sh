#!/usr/bin/env bash
# The web edition: installs what it needs, builds the static site in
# build-web/site/ and serves it on http://127.0.0.1:8080 until stopped.
#   --build-only        build the site, do not serve it
#   NERUMBO_WEB_PORT    another port than 8080
# The site folder is all there is: copy it to any static host.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/deps.sh
nerumbo_install_packages "${NERUMBO_WEB_PACKAGES[@]}"
# The page's PDF writer is bundled with its library from npm (package-lock.json).
if [ ! -f node_modules/pdf-lib/package.json ]; then
    nerumbo_install_packages npm
    npm ci --no-audit --no-fund
fi

# Debian's emscripten finds its JavaScript helpers (acorn) through NODE_PATH.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
emcmake cmake -S web -B build-web/wasm -G Ninja >/dev/null
cmake --build build-web/wasm
node web/tools/make-site.mjs build-web/wasm build-web/site

if [ "${1:-}" != --build-only ]; then
    exec node web/tools/serve.mjs build-web/site "${NERUMBO_WEB_PORT:-8080}"
fi
