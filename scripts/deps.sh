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
)

# The checks of scripts/lint.sh: formatting and static analysis of the C++.
NERUMBO_LINT_PACKAGES=(
    clang-format clang-tidy clazy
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

# Install what is missing, as root or through sudo.
nerumbo_install_packages()
{
    local missing=()
    local pkg
    for pkg in "$@"; do
        if ! dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$pkg")
        fi
    done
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
