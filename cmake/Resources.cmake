# The built-in sounds are not stored in the tree: tools/make-sounds synthesizes them at
# build time into a C++ source holding the two WAVE images, which the program library
# compiles in (GENERATED_RESOURCE_SOURCES).
file(GLOB MAKE_SOUNDS_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/../tools/make-sounds/*.cpp)
add_executable(make-sounds ${MAKE_SOUNDS_SOURCES})

set(BUILTIN_SOUNDS_SOURCE ${CMAKE_BINARY_DIR}/generated/builtin_sounds.cpp)
add_custom_command(
  OUTPUT ${BUILTIN_SOUNDS_SOURCE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated
  COMMAND make-sounds ${BUILTIN_SOUNDS_SOURCE}
  DEPENDS make-sounds
  COMMENT "Synthesizing the built-in sounds"
  VERBATIM)
set(GENERATED_RESOURCE_SOURCES ${BUILTIN_SOUNDS_SOURCE})
