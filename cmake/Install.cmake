# What `cmake --install` puts under the prefix, and the Debian package `cpack -G DEB`
# makes of it: the program, its desktop entry, its AppStream metadata, its icon in the
# hicolor theme, the man page, the README, the copyright file and the changelog.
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
set(HORLOGIX_MAINTAINER "Horlogix developers <developers@horlogix.org>" CACHE STRING
    "Maintainer of the Debian package, as \"Name <mail address>\"")

# The copyright file in the machine-readable format, with the licence text of LICENSE.
file(READ ${CMAKE_CURRENT_LIST_DIR}/../LICENSE licence)
string(FIND "${licence}" "Permission is hereby granted" start)
string(SUBSTRING "${licence}" ${start} -1 licence)
string(STRIP "${licence}" licence)
string(REPLACE "\n\n" "\n.\n" licence "${licence}")
string(REPLACE "\n" "\n " HORLOGIX_LICENSE_PARAGRAPHS " ${licence}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/../LICENSE)
set(HORLOGIX_PACKAGE_DOCS ${CMAKE_BINARY_DIR}/package-docs)
configure_file(${HORLOGIX_DIST}/copyright.in ${HORLOGIX_PACKAGE_DOCS}/copyright @ONLY)

# The changelog (from CHANGELOG.md) and the man page go in compressed, as Debian wants
# them; -n keeps the gzip header free of names and times, so a rebuild gives the same
# bytes.
add_custom_command(
  OUTPUT ${HORLOGIX_PACKAGE_DOCS}/changelog.gz
  COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/debian-changelog.sh ${CMAKE_CURRENT_LIST_DIR}/../CHANGELOG.md
          horlogix "${HORLOGIX_MAINTAINER}" ${HORLOGIX_PACKAGE_DOCS}/changelog
  COMMAND gzip -9nf ${HORLOGIX_PACKAGE_DOCS}/changelog
  DEPENDS ${CMAKE_CURRENT_LIST_DIR}/../CHANGELOG.md ${CMAKE_CURRENT_LIST_DIR}/debian-changelog.sh
  COMMENT "Writing the Debian changelog from CHANGELOG.md"
  VERBATIM)
add_custom_command(
  OUTPUT ${HORLOGIX_PACKAGE_DOCS}/horlogix.1.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${HORLOGIX_DIST}/horlogix.1 ${HORLOGIX_PACKAGE_DOCS}/horlogix.1
  COMMAND gzip -9nf ${HORLOGIX_PACKAGE_DOCS}/horlogix.1
  DEPENDS ${HORLOGIX_DIST}/horlogix.1
  VERBATIM)
add_custom_target(horlogix-package-docs ALL
  DEPENDS ${HORLOGIX_PACKAGE_DOCS}/changelog.gz ${HORLOGIX_PACKAGE_DOCS}/horlogix.1.gz)

install(TARGETS horlogix RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripped install (the package's) also drops the compilers' version notes, as Debian's
# own packages do.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/horlogix\" COMMAND_ERROR_IS_FATAL ANY)
  endif()")
install(FILES ${HORLOGIX_DIST}/horlogix.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${HORLOGIX_DIST}/horlogix.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${HORLOGIX_ICON_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES ${HORLOGIX_PACKAGE_DOCS}/horlogix.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/../README.md ${HORLOGIX_PACKAGE_DOCS}/copyright
              ${HORLOGIX_PACKAGE_DOCS}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The package's dependencies come from the libraries the program actually links
# (dpkg-shlibdeps), not from a hand-kept list; only the libraries it opens at run time
# (fontconfig on a font match cache miss, FreeType with the first font, libsndfile and
# libasound on the first sound),
# which dpkg-shlibdeps cannot see, are named here, with the versions their symbols or
# shlibs files give for what we call.
set(CPACK_PACKAGE_NAME horlogix)
set(CPACK_PACKAGE_VENDOR "Horlogix")
set(CPACK_PACKAGE_CONTACT "${HORLOGIX_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${HORLOGIX_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "desktop clock and resource meter")
# Debian shows the extended description as it is written: lines of at most 80 columns.
set(CPACK_PACKAGE_DESCRIPTION [=[
Horlogix lives as a small icon on the X11 desktop. Once a second it paints
the free system resources and the free memory over its icon and captions it
with the time. It puts the time and, if chosen, the figures in front of the
active window's title, and gives the window its own title back when another
one becomes active. It sounds hourly chimes and a daily alarm with a
reminder text, using built-in sounds, WAVE files or the display's bell.]=])
set(CPACK_PACKAGE_INSTALL_DIRECTORY horlogix)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libfontconfig1 (>= 2.13), libfreetype6 (>= 2.2.1), libsndfile1 (>= 1.0.20), libasound2 (>= 1.0.16)")
# libsystemd0: sd-bus, opened only for the icon in a panel (Panel=Yes).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation, libsystemd0")
include(CPack)
