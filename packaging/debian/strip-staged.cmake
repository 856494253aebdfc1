# Run by CPack over the staged tree before it is packed: every ELF file of the
# package loses its symbols, debug information and the compilers' .comment
# and .note sections, as dh_strip strips a Debian package.
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(path IN LISTS staged)
  if(IS_SYMLINK "${path}")
    continue()
  endif()
  file(READ "${path}" magic LIMIT 4 HEX)
  if(magic STREQUAL "7f454c46")
    execute_process(COMMAND strip --remove-section=.comment --remove-section=.note --strip-unneeded "${path}"
                    RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "strip failed on ${path}")
    endif()
  endif()
endforeach()
