#!/usr/bin/env bash
# node-elsewhere.sh DIR — packs this machine's Node.js and its npm into a
# `nodejs` package in DIR, built the way Node.js vendors outside Debian build
# theirs: it brings its own npm, provides `npm` and conflicts with Debian's. A
# brand-new Debian with it installed is a newcomer's machine with a Node.js
# from elsewhere, where apt refuses to install Debian's npm.
set -euo pipefail
out=${1:?usage: node-elsewhere.sh DIR}
node=$(command -v node) || { echo "node-elsewhere.sh: no node on this machine" >&2; exit 1; }
npm_cli=$(readlink -f "$(command -v npm)") || { echo "node-elsewhere.sh: no npm on this machine" >&2; exit 1; }
npm_dir=$(cd "$(dirname "$npm_cli")/.." && pwd)
[ -f "$npm_dir/package.json" ] || { echo "node-elsewhere.sh: npm's folder not found beside $npm_cli" >&2; exit 1; }
version=$("$node" --version)
version=${version#v}-1elsewhere
arch=$(dpkg --print-architecture)

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
mkdir -p "$root/DEBIAN" "$root/usr/bin" "$root/usr/lib/node_modules"
cp "$(readlink -f "$node")" "$root/usr/bin/node"
cp -r "$npm_dir" "$root/usr/lib/node_modules/npm"
ln -s ../lib/node_modules/npm/bin/npm-cli.js "$root/usr/bin/npm"
ln -s ../lib/node_modules/npm/bin/npx-cli.js "$root/usr/bin/npx"
cat >"$root/DEBIAN/control" <<CONTROL
Package: nodejs
Version: $version
Architecture: $arch
Multi-Arch: allowed
Maintainer: Nerumbo CI <nerumbo-ci@localhost>
Depends: libc6, libstdc++6, ca-certificates
Provides: npm
Conflicts: npm
Replaces: npm
Section: web
Priority: optional
Description: Node.js from outside Debian, with its own npm
 This machine's node and npm, packed as vendors outside Debian pack them.
CONTROL
mkdir -p "$out"
# Uncompressed: it is made for one run and copied once.
dpkg-deb -Znone --root-owner-group --build "$root" "$out/nodejs_${version}_$arch.deb" >/dev/null
echo "$out/nodejs_${version}_$arch.deb"
