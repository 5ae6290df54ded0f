# Run by cpack once the package's files are staged (CPACK_PRE_BUILD_SCRIPTS): takes from each
# staged program the sections that only name the tools that built it (.comment) or hold notes
# that nothing reads at run time (.note), as Debian's dh_strip takes them.
file(GLOB programs LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/usr/bin/*")
if(NOT programs)
  message(FATAL_ERROR "StripSections: no program staged in ${CPACK_TEMPORARY_DIRECTORY}/usr/bin")
endif()
foreach(program IN LISTS programs)
  execute_process(
    COMMAND ${CPACK_TANDRIL_OBJCOPY} --remove-section=.comment --remove-section=.note ${program}
    COMMAND_ERROR_IS_FATAL ANY)
endforeach()
