# What `cmake --install` puts under the prefix, and the Debian package `cpack -G DEB`
# makes of it: the program, its desktop entry, its icon in the hicolor theme, the man
# page and the README.
include(GNUInstallDirs)

# The icon's PNGs are drawn at build time from the icon's own pixels.
add_executable(make-icons ${CMAKE_CURRENT_LIST_DIR}/../tools/make-icons/main.cpp)
target_link_libraries(make-icons PRIVATE horlogix_program)
set(HORLOGIX_ICON_SIZES 32 48 64 128)
set(HORLOGIX_ICON_DIR ${CMAKE_BINARY_DIR}/icons)
set(HORLOGIX_ICON_FILES)
foreach(size ${HORLOGIX_ICON_SIZES})
  list(APPEND HORLOGIX_ICON_FILES ${HORLOGIX_ICON_DIR}/${size}x${size}/apps/horlogix.png)
endforeach()
add_custom_command(
  OUTPUT ${HORLOGIX_ICON_FILES}
  COMMAND make-icons ${HORLOGIX_ICON_DIR} ${HORLOGIX_ICON_SIZES}
  DEPENDS make-icons
  COMMENT "Drawing the icon's PNGs"
  VERBATIM)
add_custom_target(horlogix-icons ALL DEPENDS ${HORLOGIX_ICON_FILES})

set(HORLOGIX_DIST ${CMAKE_CURRENT_LIST_DIR}/../dist)
install(TARGETS horlogix RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${HORLOGIX_DIST}/horlogix.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(DIRECTORY ${HORLOGIX_ICON_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${HORLOGIX_DIST}/horlogix.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/../README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The package's dependencies come from the libraries the program actually links
# (dpkg-shlibdeps), not from a hand-kept list; only the libraries it opens at run time
# (fontconfig on a font match cache miss, libsndfile and libasound on the first sound),
# which dpkg-shlibdeps cannot see, are named here, with the versions their symbols or
# shlibs files give for what we call.
set(CPACK_PACKAGE_NAME horlogix)
set(CPACK_PACKAGE_VENDOR "Horlogix")
set(CPACK_PACKAGE_CONTACT "Horlogix developers <horlogix@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop clock and resource meter")
set(CPACK_PACKAGE_DESCRIPTION
    "Horlogix lives as a small icon on the X11 desktop. Once a second it paints the free system resources and free memory over its icon, captions it with the time, puts the time and figures in front of the active window's title, and sounds hourly chimes and a daily alarm.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY horlogix)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libfontconfig1 (>= 2.13), libsndfile1 (>= 1.0.20), libasound2 (>= 1.0.16)")
# libsystemd0: sd-bus, opened only for the icon in a panel (Panel=Yes).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation, libsystemd0")
include(CPack)
