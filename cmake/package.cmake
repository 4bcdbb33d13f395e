# Installing and packaging on Linux: `cmake --install` puts the program, its manual page and
# its documentation under the prefix, and CPack's DEB generator makes Debian packages of the
# same files: `pellmark` (the program, terminal dialogs, manual page; no toolkit) and
# `pellmark-desktop` (the GTK module, which the program opens when it is installed and a
# display is there). The version is the project's; the manual page and the packages show it.
include(GNUInstallDirs)

set(PELLMARK_MAINTAINER "Pellmark maintainers <maintainers@pellmark.example.org>"
    CACHE STRING "The package's maintainer, as the Debian control file names one")
set(PELLMARK_EXAMPLE_PROFILE ${CMAKE_INSTALL_FULL_DOCDIR}/examples/win.ini)
# Build dates honour SOURCE_DATE_EPOCH, so the same tree gives the same page and package.
string(TIMESTAMP PELLMARK_PAGE_DATE "%Y-%m-%d" UTC)
string(TIMESTAMP PELLMARK_CHANGELOG_DATE "%a, %d %b %Y %H:%M:%S +0000" UTC)

# The manual page: the hand-written page with the version and paths filled in, then the
# option list put in by a small program built from the program's own option table.
set(PELLMARK_MAN_DIR ${CMAKE_CURRENT_BINARY_DIR}/man)
# The option list's marker stays for pellmark_manual to find.
set(PELLMARK_OPTION_LIST "@PELLMARK_OPTION_LIST@")
configure_file(${PROJECT_SOURCE_DIR}/man/pellmark.1.in ${PELLMARK_MAN_DIR}/pellmark.1.in @ONLY)
add_executable(pellmark_manual ${PROJECT_SOURCE_DIR}/man/manual_options.cpp)
target_link_libraries(pellmark_manual PRIVATE pellmark_parts pellmark_posix)
find_program(GZIP_PROGRAM gzip REQUIRED)
add_custom_command(
  OUTPUT ${PELLMARK_MAN_DIR}/pellmark.1 ${PELLMARK_MAN_DIR}/pellmark.1.gz
  COMMAND pellmark_manual ${PELLMARK_MAN_DIR}/pellmark.1.in ${PELLMARK_MAN_DIR}/pellmark.1
  # -n leaves out the name and time stamp, so the compressed page is reproducible.
  COMMAND ${GZIP_PROGRAM} -9nkf ${PELLMARK_MAN_DIR}/pellmark.1
  DEPENDS pellmark_manual ${PELLMARK_MAN_DIR}/pellmark.1.in
  COMMENT "Writing the manual page pellmark(1)"
  VERBATIM)
add_custom_target(pellmark_man ALL DEPENDS ${PELLMARK_MAN_DIR}/pellmark.1.gz)

# Debian wants a changelog in every package's documentation folder.
set(PELLMARK_DOC_DIR ${CMAKE_CURRENT_BINARY_DIR}/doc)
configure_file(${PROJECT_SOURCE_DIR}/cmake/changelog.in ${PELLMARK_DOC_DIR}/changelog @ONLY)
add_custom_command(
  OUTPUT ${PELLMARK_DOC_DIR}/changelog.gz
  COMMAND ${GZIP_PROGRAM} -9nkf ${PELLMARK_DOC_DIR}/changelog
  DEPENDS ${PELLMARK_DOC_DIR}/changelog
  VERBATIM)
add_custom_target(pellmark_changelog ALL DEPENDS ${PELLMARK_DOC_DIR}/changelog.gz)

install(TARGETS pellmark RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT program)
# The desktop module goes where the program looks for it once installed (PELLMARK_MODULE_DIR).
install(TARGETS pellmark_desktop LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/pellmark
  PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ COMPONENT desktop)
# A stripped install (--strip, and the packages) also drops the compiler's notes, as Debian's
# own packaging does; each part strips its own file.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/pellmark\"
      COMMAND_ERROR_IS_FATAL ANY)
  endif()" COMPONENT program)
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
      \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pellmark/pellmark-desktop.so\"
      COMMAND_ERROR_IS_FATAL ANY)
  endif()" COMPONENT desktop)
install(FILES ${PELLMARK_MAN_DIR}/pellmark.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
        COMPONENT program)
install(FILES README.md docs/copyright ${PELLMARK_DOC_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT program)
install(FILES docs/examples/win.ini DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples
        COMPONENT program)
# Every Debian package carries its own copyright and changelog.
install(FILES docs/copyright ${PELLMARK_DOC_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/pellmark-desktop COMPONENT desktop)

# The Debian package: pellmark_<version>_<arch>.deb, its library dependencies found by
# dpkg-shlibdeps. The fonts are looked up through fontconfig at run time, so the package
# names the face it prints the printer's own font with.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pellmark)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL program desktop)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_NAME pellmark)
set(CPACK_DEBIAN_DESKTOP_PACKAGE_NAME pellmark-desktop)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${PELLMARK_MAINTAINER}")
# Each package's description is whole here, its first line the synopsis: CPack would put
# one package summary before both.
# The long description: lines of at most 79 characters once the control file indents them.
string(CONCAT CPACK_DEBIAN_PROGRAM_DESCRIPTION
    "print plain-text business reports on any printer\n"
    "Pellmark prints plain-text reports handed to it by a host application,\n"
    "each at once, on a fixed grid of lines and columns. It turns typewriter\n"
    "overstrike into bold and underlined text, breaks pages at form feeds, and\n"
    "can draw a ruler, translate OEM characters and pass raw bytes to line\n"
    "printers.\n"
    "\n"
    "It prints to CUPS queues, to built-in PDF and PostScript printers and to\n"
    "printers named in its profile (PDF, PostScript or raw, into a folder, a\n"
    "file or a command), writing PDF directly with the fonts embedded as\n"
    "subsets.")
string(CONCAT CPACK_DEBIAN_DESKTOP_DESCRIPTION
    "desktop dialogs for Pellmark\n"
    "Pellmark prints plain-text reports handed to it by a host application.\n"
    "This package holds its desktop module: with it installed and a display\n"
    "there, the option help, progress dialog, message boxes and print dialog\n"
    "are GTK windows instead of lines on the terminal.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${PELLMARK_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PROGRAM_PACKAGE_DEPENDS "fonts-liberation2")
set(CPACK_DEBIAN_PROGRAM_PACKAGE_SUGGESTS "cups, pellmark-desktop")
set(CPACK_DEBIAN_DESKTOP_PACKAGE_DEPENDS "pellmark (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_DESKTOP_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# The page names the example profile's installed place, so the package must be configured
# for the place it installs to; the check runs when cpack does.
set(PELLMARK_CPACK_CHECK ${CMAKE_CURRENT_BINARY_DIR}/pellmark-cpack-check.cmake)
file(WRITE ${PELLMARK_CPACK_CHECK}
  "if(CPACK_GENERATOR STREQUAL \"DEB\" AND NOT \"${CMAKE_INSTALL_PREFIX}\" STREQUAL \"/usr\")\n"
  "  message(FATAL_ERROR \"The Debian package installs into /usr: configure this build with \"\n"
  "    \"-DCMAKE_INSTALL_PREFIX=/usr (it has ${CMAKE_INSTALL_PREFIX})\")\n"
  "endif()\n")
set(CPACK_PROJECT_CONFIG_FILE ${PELLMARK_CPACK_CHECK})
include(CPack)
