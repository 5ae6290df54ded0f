# Installation by the GNU directory names, and a Debian package built with
# `cpack -G DEB` in a build folder: the stripped program, its compressed manual page, the
# libraries it needs found by dpkg-shlibdeps.
include(GNUInstallDirs)

install(TARGETS tandril RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Manual pages are installed compressed, as Debian's policy asks; -n keeps the archive the
# same from one build to the next.
find_program(GZIP_PROGRAM gzip REQUIRED)
set(TANDRIL_MAN_PAGE ${CMAKE_CURRENT_BINARY_DIR}/tandril.1.gz)
add_custom_command(
  OUTPUT ${TANDRIL_MAN_PAGE}
  COMMAND ${GZIP_PROGRAM} -9 -n -c ${PROJECT_SOURCE_DIR}/doc/tandril.1 > ${TANDRIL_MAN_PAGE}
  DEPENDS ${PROJECT_SOURCE_DIR}/doc/tandril.1
  VERBATIM)
add_custom_target(tandril_man_page ALL DEPENDS ${TANDRIL_MAN_PAGE})
install(FILES ${TANDRIL_MAN_PAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(CPACK_PACKAGE_NAME tandril)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Tandril developers <tandril@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "text-mode file utility with DOS drives and 8.3 names")
set(CPACK_PACKAGE_DESCRIPTION
    "Tandril is a small interactive file utility for the terminal. It shows the host's \
folders as DOS drives (C: is the root folder) with 8.3 names, in windows drawn in text: a \
drive, directory and file list, a type filter and a usage log. It shows a file's size, date \
and time, deletes a file after a question, and copies or moves a file into another directory, \
keeping its name and time. It runs in any terminal of at least 80x24, in colour or without, \
with the keyboard or the mouse.")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
