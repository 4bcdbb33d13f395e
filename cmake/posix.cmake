# The POSIX build: our own Win32 subset on cairo, fontconfig/FreeType and libcups.
find_package(PkgConfig REQUIRED)
pkg_check_modules(PM_DEPS REQUIRED IMPORTED_TARGET cairo cairo-pdf cairo-ps cairo-ft fontconfig freetype2 libdeflate harfbuzz-subset)
find_package(Threads REQUIRED)
# The desktop face of the dialogs lives in a module of its own, linked with GTK and opened
# only when a run chooses the desktop; the program itself never links the toolkit.
pkg_check_modules(PM_GTK REQUIRED IMPORTED_TARGET gtk+-3.0 gtk+-unix-print-3.0)
include(GNUInstallDirs)
find_program(CUPS_CONFIG cups-config REQUIRED)
execute_process(COMMAND ${CUPS_CONFIG} --cflags OUTPUT_VARIABLE CUPS_CFLAGS OUTPUT_STRIP_TRAILING_WHITESPACE)
execute_process(COMMAND ${CUPS_CONFIG} --libs OUTPUT_VARIABLE CUPS_LIBS OUTPUT_STRIP_TRAILING_WHITESPACE)
separate_arguments(CUPS_CFLAGS)
separate_arguments(CUPS_LIBS)
find_library(PAPER_LIB paper)

file(GLOB_RECURSE PELLMARK_POSIX_SOURCES CONFIGURE_DEPENDS src/platform/posix/*.cpp)
list(FILTER PELLMARK_POSIX_SOURCES EXCLUDE REGEX ".*/core/entry\\.cpp$")
list(FILTER PELLMARK_POSIX_SOURCES EXCLUDE REGEX ".*/posix/desktop/.*")
add_library(pellmark_posix STATIC ${PELLMARK_POSIX_SOURCES})
target_include_directories(pellmark_posix PUBLIC src src/platform/posix ${CMAKE_CURRENT_BINARY_DIR}/generated)
target_compile_options(pellmark_posix PRIVATE ${CUPS_CFLAGS})
target_link_libraries(pellmark_posix PUBLIC PkgConfig::PM_DEPS ${CUPS_LIBS} ${CMAKE_DL_LIBS} Threads::Threads)
# Where the installed program looks for its desktop module when none is beside it.
set(PELLMARK_MODULE_DIR ${CMAKE_INSTALL_FULL_LIBDIR}/pellmark)
set_property(SOURCE src/platform/posix/user/desktop_face.cpp APPEND PROPERTY
  COMPILE_DEFINITIONS PELLMARK_MODULE_DIR="${PELLMARK_MODULE_DIR}")
if(PAPER_LIB)
  target_link_libraries(pellmark_posix PUBLIC ${PAPER_LIB})
  target_compile_definitions(pellmark_posix PRIVATE PELLMARK_HAVE_LIBPAPER=1)
endif()

# Dialog templates: the resource script is the one source for both builds.
include(${CMAKE_CURRENT_LIST_DIR}/resources.cmake OPTIONAL)

target_link_libraries(pellmark_parts PUBLIC pellmark_posix)
# The layer reads the program's constant paper table, so the two libraries need each other.
target_link_libraries(pellmark_posix PUBLIC pellmark_parts)
set_property(TARGET pellmark_parts pellmark_posix PROPERTY LINK_INTERFACE_MULTIPLICITY 4)

add_executable(pellmark src/platform/posix/core/entry.cpp)
target_link_libraries(pellmark PRIVATE pellmark_parts pellmark_posix)

# The desktop module, pellmark-desktop.so, beside the program in the build tree. Its GTK code
# is an object library of its own (the unit tests link it too); the module adds the entry
# table and the forwarding of the program's services, exports only the table, and is linked
# with --no-undefined so that a service it calls but the host table lacks fails the build.
file(GLOB PELLMARK_DESKTOP_SOURCES CONFIGURE_DEPENDS src/platform/posix/desktop/*.cpp)
list(FILTER PELLMARK_DESKTOP_SOURCES EXCLUDE REGEX ".*/desktop_entry\\.cpp$")
add_library(pellmark_desktop_parts OBJECT ${PELLMARK_DESKTOP_SOURCES})
target_include_directories(pellmark_desktop_parts PUBLIC src src/platform/posix)
target_link_libraries(pellmark_desktop_parts PUBLIC PkgConfig::PM_GTK)
set_target_properties(pellmark_desktop_parts PROPERTIES POSITION_INDEPENDENT_CODE ON
  CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
add_library(pellmark_desktop MODULE src/platform/posix/desktop/desktop_entry.cpp
  src/platform/posix/gdi/cp1252.cpp $<TARGET_OBJECTS:pellmark_desktop_parts>)
target_include_directories(pellmark_desktop PRIVATE src src/platform/posix)
target_link_libraries(pellmark_desktop PRIVATE PkgConfig::PM_GTK)
# Under clang's sanitizers and fuzzer coverage a shared module leaves their runtime to the
# program that loads it, so its references to that runtime stay open until then: the check is
# for the plain and GCC builds only.
if(NOT ((PELLMARK_SANITIZE OR PELLMARK_FUZZ) AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang"))
  target_link_options(pellmark_desktop PRIVATE -Wl,--no-undefined)
endif()
set_target_properties(pellmark_desktop PROPERTIES PREFIX "" OUTPUT_NAME pellmark-desktop
  CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
# Built with the program, so that a run from the build tree always finds it.
add_dependencies(pellmark pellmark_desktop)

if(PELLMARK_TESTS)
  enable_testing()
  add_subdirectory(tests)
endif()
