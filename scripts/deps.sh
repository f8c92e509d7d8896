# Debian 12 packages of the build, of the Debian package and of the tests: the
# one list that the README's commands and CI install from. Sourced, not run.

NERUMBO_BUILD_PACKAGES=(
    build-essential cmake ninja-build git pkg-config
    qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6svg6
    qt6-image-formats-plugins qt6-translations-l10n qt6-qpa-plugins libgl-dev
    libwmf-dev libemf2svg-dev libexpat1-dev libjpeg-dev libtiff-dev libpng-dev libisal-dev libdeflate-dev
    fonts-wine fonts-rufscript fonts-urw-base35
)

# What `cpack -G DEB` runs to find the package's library dependencies.
NERUMBO_PACKAGE_PACKAGES=(
    dpkg-dev file
)

NERUMBO_TEST_PACKAGES=(
    xvfb xauth imagemagick poppler-utils librsvg2-bin
    cups printer-driver-cups-pdf
    desktop-file-utils appstream
    clang libclang-rt-14-dev libbenchmark-dev
    fonts-dejavu-core
)

# The web edition: the core compiled to WebAssembly and the site assembled and
# served by small node scripts (scripts/web.sh).
NERUMBO_WEB_PACKAGES=(
    cmake ninja-build emscripten nodejs esbuild
)

# Its browser tests: npm installs the locked test driver, which drives
# Debian's own browser.
NERUMBO_WEB_TEST_PACKAGES=(
    npm chromium
)

# Tools that a machine may have from elsewhere than Debian (a Node.js vendor's
# package brings node and its own npm, and conflicts with Debian's npm): what
# is on the PATH counts as installed, whichever package brought it.
declare -gA NERUMBO_PACKAGE_COMMANDS=(
    [nodejs]=node
    [npm]=npm
    [chromium]=chromium
)

# Packages that installed packages conflict with whatever their version
# (Conflicts and Breaks without a version; a versioned one only asks for a
# newer package, which apt then brings): one a line.
nerumbo_conflicting_packages()
{
    dpkg-query -W -f='${db:Status-Abbrev}|${Conflicts}, ${Breaks}\n' 2>/dev/null |
        awk -F'|' '$1 ~ /^.i/ { print $2 }' | tr ',' '\n' | grep -v '(' |
        sed -e 's/:[a-z0-9]*//' -e 's/[[:space:]]//g' | grep -v '^$' | sort -u
}

# Install what is missing, as root or through sudo. A package counts as there
# when dpkg has it, or, for the tools above, when its command is on the PATH.
# Apt is never asked for a package that an installed one conflicts with: it
# would refuse the whole install.
nerumbo_install_packages()
{
    local missing=() refused=()
    local pkg conflicts
    conflicts=$(nerumbo_conflicting_packages)
    for pkg in "$@"; do
        if dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
            continue
        fi
        if [ -n "${NERUMBO_PACKAGE_COMMANDS[$pkg]:-}" ] && command -v "${NERUMBO_PACKAGE_COMMANDS[$pkg]}" >/dev/null; then
            continue
        fi
        if grep -qxF "$pkg" <<<"$conflicts"; then
            refused+=("$pkg")
        else
            missing+=("$pkg")
        fi
    done
    if [ ${#refused[@]} -gt 0 ]; then
        local what
        for pkg in "${refused[@]}"; do
            what=${NERUMBO_PACKAGE_COMMANDS[$pkg]:-}
            echo "Not installing $pkg: an installed package conflicts with it.${what:+ Install $what the way the conflicting package expects (it is not on the PATH).}" >&2
        done
        return 1
    fi
    if [ ${#missing[@]} -eq 0 ]; then
        return 0
    fi
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        sudo=(sudo)
    fi
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get update -q
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
}
