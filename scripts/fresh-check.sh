#!/usr/bin/env bash
# What a newcomer does, on brand-new minimal Debian 12 systems made by
# ../shared/fresh-debian.sh from the committed HEAD (commit first):
#  1. with a Node.js from outside Debian and the DejaVu fonts installed first,
#     as on the machines we build on, the README's test and run commands, the program's --version, a start of
#     the program they built that must still be running after 10 s, then the
#     Debian package made with the README's command, then the README's web
#     command, its page fetched from the address it serves;
#  2. on a second new system, that package installed with apt-get, its files
#     in place, and the installed program's --version and 10-second start.
# Needs root, as fresh-debian.sh does.
#   FRESH_LOGS   where the two systems' full logs go (default /var/tmp/nerumbo-fresh)
set -euo pipefail
cd "$(dirname "$0")/.."
fresh=../shared/fresh-debian.sh
logs=${FRESH_LOGS:-/var/tmp/nerumbo-fresh}
mkdir -p "$logs"
debs=$(mktemp -d)
trap 'rm -rf "$debs"' EXIT

# Runs one new system; on failure points at its full log.
in_new_debian()
{
    local log=$1 command=$2 start=$SECONDS status=0
    FRESH_LOG=$log bash "$fresh" "$command" || status=$?
    echo "(new Debian 12: $((SECONDS - start)) s; full log: $log)"
    return $status
}

# A newcomer's machine is no CI machine: without a print spooler the print
# test skips there (CI runs it on the host, with one). The new systems share
# this machine's network, so their CUPS clients are kept to their own socket
# instead of reaching a spooler that may listen on localhost here.
export CI=

# They also reach the internet through this machine's network, which may pass
# through a TLS proxy of its own: they are given the certificates this machine
# trusts, as a newcomer behind such a proxy has them, so that npm reaches its
# registry.
cas=$(mktemp -d)
trap 'rm -rf "$debs" "$cas"' EXIT
cp /etc/ssl/certs/ca-certificates.crt "$cas/trusted.crt" 2>/dev/null || true

# A newcomer's machine of the kind we build on has a Node.js from outside
# Debian, which brings its own npm and conflicts with Debian's, and the DejaVu
# fonts: the first system is given both before the README's commands run.
bash scripts/node-elsewhere.sh "$cas" >/dev/null

echo "=== New Debian 12: the README's commands, then the package ==="
FRESH_IN=$cas FRESH_OUT=$debs in_new_debian "$logs/build.log" \
    'apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends ../in/nodejs_*.deb fonts-dejavu-core fonts-dejavu-extra &&
     { [ ! -s ../in/trusted.crt ] || export NODE_EXTRA_CA_CERTS=$PWD/../in/trusted.crt; } &&
     export CUPS_SERVER=/run/cups/cups.sock && bash scripts/test.sh && bash scripts/run.sh --version && (QT_QPA_PLATFORM=offscreen timeout 10 ./build/app/nerumbo; test $? = 124) &&
     bash scripts/package.sh && cp build/nerumbo_*.deb ../out/ &&
     { bash scripts/web.sh >/tmp/web.log 2>&1 & web=$!; node web/tools/check-served.mjs http://127.0.0.1:8080/ 900 build-web/site;
       served=$?; kill $web; test $served = 0; }'

echo "=== Another new Debian 12: the package installed with apt-get ==="
# Nothing of the build is there, and no recommended package is installed: the
# package's Depends alone must bring everything the program needs.
FRESH_IN=$debs in_new_debian "$logs/install.log" \
    'cd ../in && apt-get update -q && DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends ./nerumbo_*.deb &&
     cd / && ! command -v c++ && test "$(command -v nerumbo)" = /usr/bin/nerumbo &&
     for file in applications/it.valtrisco.Nerumbo.desktop metainfo/it.valtrisco.Nerumbo.metainfo.xml \
                 icons/hicolor/16x16/apps/nerumbo.png icons/hicolor/32x32/apps/nerumbo.png \
                 icons/hicolor/48x48/apps/nerumbo.png icons/hicolor/128x128/apps/nerumbo.png \
                 icons/hicolor/scalable/apps/nerumbo.svg; do
         test -f /usr/share/$file || { echo "not installed: /usr/share/$file"; exit 1; }
     done &&
     dpkg-query -W -f="\${Package} \${Version}\nDepends: \${Depends}\n" nerumbo &&
     nerumbo --version && (QT_QPA_PLATFORM=offscreen timeout 10 nerumbo; test $? = 124)'
