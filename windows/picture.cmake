# Picture loading: Qt's readers for the rasters, libwmf and libemf2svg for
# the metafiles (both drawn through Qt Svg).
find_package(PkgConfig REQUIRED)
pkg_check_modules(NERUMBO_LIBWMF REQUIRED IMPORTED_TARGET GLOBAL libwmf)
# libemf2svg ships neither a .pc file nor a CMake package.
find_path(NERUMBO_EMF2SVG_INCLUDE_DIR emf2svg.h REQUIRED)
find_library(NERUMBO_EMF2SVG_LIBRARY emf2svg REQUIRED)
# libUEMF's record checker, called before each conversion; Debian packages
# only its runtime library.
find_library(NERUMBO_UEMF_LIBRARY NAMES uemf libuemf.so.0 REQUIRED)
if(NOT TARGET nerumbo_emf2svg)
    add_library(nerumbo_emf2svg UNKNOWN IMPORTED GLOBAL)
    set_target_properties(nerumbo_emf2svg PROPERTIES
        IMPORTED_LOCATION ${NERUMBO_EMF2SVG_LIBRARY}
        INTERFACE_INCLUDE_DIRECTORIES ${NERUMBO_EMF2SVG_INCLUDE_DIR}
        INTERFACE_LINK_LIBRARIES ${NERUMBO_UEMF_LIBRARY})
endif()

target_sources(nerumbo_windows PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/Picture.h
    ${CMAKE_CURRENT_LIST_DIR}/Picture.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PictureFormats.h
    ${CMAKE_CURRENT_LIST_DIR}/PictureRaster.cpp
    ${CMAKE_CURRENT_LIST_DIR}/PictureMetafile.cpp
)
target_link_libraries(nerumbo_windows PRIVATE PkgConfig::NERUMBO_LIBWMF nerumbo_emf2svg)
