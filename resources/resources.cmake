# Artwork built into the program: the glyph pictures, the papyrus textures
# and the window icon. The files are made by tools/artgen (nerumbo_artgen).
set(NERUMBO_GLYPHS a b c d e f g h i l m n o p q r s t u v z j k x y w gh gl gn)
set(NERUMBO_ICON_SIZES 16 32 48 128)

set(_nerumbo_art_files
    "${PROJECT_SOURCE_DIR}/resources/papyrus/main.png"
    "${PROJECT_SOURCE_DIR}/resources/papyrus/chart.png"
)
foreach(_glyph IN LISTS NERUMBO_GLYPHS)
    list(APPEND _nerumbo_art_files "${PROJECT_SOURCE_DIR}/resources/glyphs/${_glyph}.bmp")
    list(APPEND _nerumbo_art_files "${PROJECT_SOURCE_DIR}/resources/glyphs/vector/${_glyph}.svg")
endforeach()
foreach(_size IN LISTS NERUMBO_ICON_SIZES)
    list(APPEND _nerumbo_art_files "${PROJECT_SOURCE_DIR}/resources/icons/nerumbo-${_size}.png")
endforeach()

qt_add_resources(nerumbo_windows "nerumbo_art"
    PREFIX "/"
    BASE "${PROJECT_SOURCE_DIR}/resources"
    FILES ${_nerumbo_art_files}
)

foreach(_size IN LISTS NERUMBO_ICON_SIZES)
    install(FILES "${PROJECT_SOURCE_DIR}/resources/icons/nerumbo-${_size}.png"
        DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/${_size}x${_size}/apps"
        RENAME nerumbo.png)
endforeach()
install(FILES "${PROJECT_SOURCE_DIR}/resources/icons/nerumbo.svg"
    DESTINATION "${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps")
