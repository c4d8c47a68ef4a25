# The real desktop: the X11 backend and the program's executable on it.
pkg_check_modules(X11 REQUIRED IMPORTED_TARGET x11)
# A second connection, for other programs' windows' property changes (libxcb is what
# Xlib itself runs on).
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb)
# The start's reads sent together on the main connection, their answers read together.
pkg_check_modules(X11_XCB REQUIRED IMPORTED_TARGET x11-xcb)

file(GLOB X11_BACKEND_SOURCES CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_LIST_DIR}/../src/platform/backend/x11/*.cpp)
add_library(horlogix_x11 STATIC ${X11_BACKEND_SOURCES})
target_link_libraries(horlogix_x11 PUBLIC horlogix_platform PkgConfig::X11 PkgConfig::XCB PkgConfig::X11_XCB)

# The desktop program's own pieces around WinMain: options, start-up notes.
file(GLOB DESKTOP_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/../src/desktop/*.cpp)
add_executable(horlogix ${CMAKE_CURRENT_LIST_DIR}/../src/main.cpp ${DESKTOP_SOURCES})
target_compile_definitions(horlogix PRIVATE HORLOGIX_VERSION="${PROJECT_VERSION}")
target_link_libraries(horlogix PRIVATE horlogix_program horlogix_x11)
# Every symbol bound at start (as Debian's bindnow hardening does): a first call after
# start-up would otherwise look the symbol up then, reading the symbol tables of the
# program and of every library back into memory after start-up's pages went.
check_linker_flag(CXX "-Wl,-z,now" HORLOGIX_LINKER_BINDS_NOW)
if(HORLOGIX_LINKER_BINDS_NOW)
  target_link_options(horlogix PRIVATE "-Wl,-z,now")
endif()
# The C++ library linked into the program, on request: the runtime linker then neither
# maps libstdc++ and libgcc_s nor relocates them and runs their initializers at every
# start (0.7 ms an exec here), and only the parts the program uses come along. None of
# the libraries opened later (all C) brings its own copy in. Off by default, as in the
# distribution's own packages (the library's fixes reach the program with its updates),
# so that what is built and measured here is what the package ships; never for
# sanitizer builds, whose run-time wants the shared one.
option(HORLOGIX_STATIC_LIBSTDCXX "Link the C++ library into the program" OFF)
if(HORLOGIX_STATIC_LIBSTDCXX AND NOT HORLOGIX_SANITIZE)
  check_linker_flag(CXX "-static-libstdc++" HORLOGIX_LINKER_TAKES_STATIC_LIBSTDCXX)
  if(HORLOGIX_LINKER_TAKES_STATIC_LIBSTDCXX)
    target_link_options(horlogix PRIVATE -static-libstdc++ -static-libgcc)
  endif()
endif()
if(HORLOGIX_LINKER_TAKES_IDLE_LAYOUT)
  target_link_options(horlogix PRIVATE "-Wl,-T,${HORLOGIX_IDLE_LAYOUT_SCRIPT}")
  set_property(TARGET horlogix APPEND PROPERTY LINK_DEPENDS "${HORLOGIX_IDLE_LAYOUT_SCRIPT}")
endif()
