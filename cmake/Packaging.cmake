# Installation by the GNU directory names, and a Debian package built by cpack (the workflow
# preset package; scripts/package.sh builds it and checks it with lintian):
# the stripped program, its compressed manual page, the licence as a machine-readable
# copyright file, the compressed changelog, the libraries it needs found by dpkg-shlibdeps.
include(GNUInstallDirs)

set(TANDRIL_MAINTAINER "The Tandril developers <tandril-developers@tandril.org>")

install(TARGETS tandril RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# tandril_compressed(<target> <source> <installed name> <destination>)
#
# Installs <source> compressed, as Debian's policy asks of manual pages and changelogs, made
# by <target>; -n keeps the archive the same from one build to the next. The program depends
# on each such target, so that any build of it leaves all that `cmake --install` copies.
find_program(GZIP_PROGRAM gzip REQUIRED)
function(tandril_compressed target source name destination)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/${name})
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${GZIP_PROGRAM} -9 -n -c ${source} > ${output}
    DEPENDS ${source}
    VERBATIM)
  add_custom_target(${target} ALL DEPENDS ${output})
  add_dependencies(tandril ${target})
  install(FILES ${output} DESTINATION ${destination})
endfunction()

tandril_compressed(tandril_man_page ${PROJECT_SOURCE_DIR}/doc/tandril.1 tandril.1.gz
                   ${CMAKE_INSTALL_MANDIR}/man1)

# The changelog's latest entry is the version being built.
set(changelog ${PROJECT_SOURCE_DIR}/packaging/changelog)
file(STRINGS ${changelog} latest LIMIT_COUNT 1)
string(REPLACE "." "\\." version_pattern ${PROJECT_VERSION})
if(NOT latest MATCHES "^tandril \\(${version_pattern}\\) ")
  message(FATAL_ERROR "packaging/changelog: the latest entry is not for ${PROJECT_VERSION}: ${latest}")
endif()
tandril_compressed(tandril_changelog ${changelog} changelog.gz ${CMAKE_INSTALL_DOCDIR})

# The copyright file in Debian's machine-readable format, holding LICENSE's holder and terms:
# the terms indented by one space, an empty line written as " .".
set(licence_file ${PROJECT_SOURCE_DIR}/LICENSE)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${licence_file} ${changelog})
file(READ ${licence_file} licence)
if(NOT licence MATCHES "Copyright \\(c\\) ([^\n]+)\n\n(.*[^\n])\n*$")
  message(FATAL_ERROR "LICENSE: no line \"Copyright (c) <year> <holder>\" before the terms")
endif()
set(TANDRIL_COPYRIGHT ${CMAKE_MATCH_1})
string(REPLACE "\n\n" "\n.\n" terms "${CMAKE_MATCH_2}")
string(REPLACE "\n" "\n " TANDRIL_LICENCE_TERMS " ${terms}")
configure_file(${PROJECT_SOURCE_DIR}/packaging/copyright.in copyright @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_PACKAGE_NAME tandril)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${TANDRIL_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "text-mode file utility with DOS drives and 8.3 names")
# Lines of at most 80 columns, as Debian's control files ask.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Tandril is a small interactive file utility for the terminal. It shows the\n"
  "host's folders as DOS drives (C: is the root folder) with 8.3 names, in\n"
  "windows drawn in text: a drive, directory and file list, a type filter and\n"
  "a usage log. It shows a file's size, date and time, deletes a file after a\n"
  "question, and copies or moves a file into another directory, keeping its\n"
  "name and time. It runs in any terminal of at least 80x24, in colour or\n"
  "without, with the keyboard or the mouse.")
set(CPACK_STRIP_FILES ON)
# Staged program's sections that only name the tools that built it, removed as Debian's
# dh_strip removes them.
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/StripSections.cmake)
set(CPACK_TANDRIL_OBJCOPY ${CMAKE_OBJCOPY})
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
include(CPack)
