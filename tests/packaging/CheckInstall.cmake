# Installs the build under PREFIX and checks that every file is there.
#   cmake -DBUILD_DIR=<build> -DPREFIX=<folder> -DVERSION=<project version> -P CheckInstall.cmake
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
    RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

set(expected
    bin/nerumbo
    share/applications/it.valtrisco.Nerumbo.desktop
    share/metainfo/it.valtrisco.Nerumbo.metainfo.xml
    share/icons/hicolor/scalable/apps/nerumbo.svg
)
foreach(size 16 32 48 128)
    list(APPEND expected share/icons/hicolor/${size}x${size}/apps/nerumbo.png)
endforeach()

set(missing "")
foreach(path IN LISTS expected)
    if(NOT EXISTS "${PREFIX}/${path}")
        list(APPEND missing "${path}")
    endif()
endforeach()
if(missing)
    message(FATAL_ERROR "Not installed: ${missing}")
endif()

# Each hicolor PNG must be the size its folder names.
foreach(size 16 32 48 128)
    file(READ "${PREFIX}/share/icons/hicolor/${size}x${size}/apps/nerumbo.png" header LIMIT 24 HEX)
    string(SUBSTRING "${header}" 32 8 width_hex)
    math(EXPR width "0x${width_hex}")
    if(NOT width EQUAL size)
        message(FATAL_ERROR "hicolor ${size}x${size} icon is ${width} pixels wide")
    endif()
endforeach()

# The program itself, not a link or a script left from the build tree.
file(READ "${PREFIX}/bin/nerumbo" magic LIMIT 4 HEX)
if(NOT magic STREQUAL "7f454c46")
    message(FATAL_ERROR "bin/nerumbo is not an executable (starts with ${magic})")
endif()

# The metainfo made from the template, its release the project's version.
file(READ "${PREFIX}/share/metainfo/it.valtrisco.Nerumbo.metainfo.xml" metainfo)
string(FIND "${metainfo}" "<release version=\"${VERSION}\"" release_at)
if(release_at LESS 0)
    message(FATAL_ERROR "the installed metainfo has no release ${VERSION}")
endif()
