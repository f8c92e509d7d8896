# Sourced: points fontconfig at the system's own configuration and font
# folders only, so that no setting of a user or of the administrator (a
# fonts.conf adding a folder, a font copied by hand) can stand in for a font
# the project's packages do not bring. CI runs the tests this way.
#   Sets FONTCONFIG_FILE to a file in a new temporary folder.
nerumbo_system_fonts_dir=$(mktemp -d)
# Readable by all: some tests run the program as another user (nobody).
chmod 755 "$nerumbo_system_fonts_dir"
{
    echo '<?xml version="1.0"?>'
    echo '<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">'
    echo '<fontconfig>'
    echo '  <dir>/usr/share/fonts</dir>'
    # The system's font cache, kept up to date by the font packages.
    echo '  <cachedir>/var/cache/fontconfig</cachedir>'
    echo "  <cachedir>$nerumbo_system_fonts_dir/cache</cachedir>"
    # The rules the installed packages bring, except the two that read the
    # user's and the administrator's own files.
    for conf in /etc/fonts/conf.d/*.conf; do
        case ${conf##*/} in
        50-user.conf | 51-local.conf) ;;
        *) readlink -f "$conf" ;;
        esac
    done | xargs -r dpkg-query -S 2>/dev/null | sed -n 's|^[^:]*: \(/.*\)$|  <include>\1</include>|p' | awk '!seen[$0]++'
    echo '</fontconfig>'
} >"$nerumbo_system_fonts_dir/fonts.conf"
chmod 644 "$nerumbo_system_fonts_dir/fonts.conf"
export FONTCONFIG_FILE=$nerumbo_system_fonts_dir/fonts.conf
