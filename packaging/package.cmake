# The Debian package: `cpack -G DEB` in a release build (scripts/package.sh).
# It holds what `cmake --install` puts under /usr.
set(NERUMBO_PACKAGE_MAINTAINER "Valtrisco <nerumbo@valtrisco.it>"
    CACHE STRING "Maintainer named in the Debian package")

set(CPACK_PACKAGE_NAME nerumbo)
set(CPACK_PACKAGE_VENDOR Valtrisco)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Write an Italian text in hieroglyph-style glyphs on a papyrus")
# Wrapped by hand: CPack keeps the lines as they are. An indented line is
# shown as written (the list).
set(CPACK_PACKAGE_DESCRIPTION [[
Nerumbo turns a short Italian text into columns of hieroglyph-style glyphs,
one for each letter, accented vowel and blank, written top to bottom on a
papyrus ruled with black separators.

  * Hover a glyph to see its letter
  * See the chart of all glyphs
  * Print the papyrus, or replace its background with a picture of your own
  * Save it as a PNG, SVG or PDF file, or copy it: the clipboard holds the
    picture and the text in Unicode Egyptian hieroglyphs
  * Make the papyrus from the command line, without a window or a display
    (nerumbo --text "Ciao" --output papiro.png; nerumbo --help)

The interface is in Italian.]])

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${NERUMBO_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The shared libraries come from dpkg-shlibdeps; these are what the program
# loads or reads at run time without linking to it: Qt's platform and image
# plugins, Qt's Italian translations and the fonts the windows are drawn in.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins, qt6-image-formats-plugins, qt6-translations-l10n, fonts-wine, fonts-rufscript, fonts-urw-base35")

set(CPACK_GENERATOR DEB)
include(CPack)
