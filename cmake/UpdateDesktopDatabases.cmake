# Run at the end of `cmake --install`: tells the desktop's caches about the installed MIME type, desktop
# entries and icons, so that file managers and menus see them without a new login. A missing tool or one
# that fails leaves a note and the install goes on. Under DESTDIR (a package being made) nothing runs: the
# package manager's triggers update the caches of the real system.
#   TEXELFORGE_INSTALL_DATADIR: the data folder, relative to the prefix or absolute.

if(NOT "$ENV{DESTDIR}" STREQUAL "")
  message(STATUS "DESTDIR is set: the desktop databases are left to the package manager")
  return()
endif()

set(datadir "${TEXELFORGE_INSTALL_DATADIR}")
if(NOT IS_ABSOLUTE "${datadir}")
  set(datadir "${CMAKE_INSTALL_PREFIX}/${datadir}")
endif()

# Runs TOOL with ARGS when it is on the PATH; a note when it is not there or fails.
function(texelforge_update tool package)
  find_program(found_${tool} ${tool})
  if(NOT found_${tool})
    message(STATUS "Note: ${tool} is missing (Debian package ${package}); its cache was not updated")
    return()
  endif()
  execute_process(COMMAND ${found_${tool}} ${ARGN} RESULT_VARIABLE result OUTPUT_VARIABLE output
                  ERROR_VARIABLE output)
  if(result EQUAL 0)
    message(STATUS "Updated: ${tool}")
  else()
    string(STRIP "${output}" output)
    message(STATUS "Note: ${tool} ended with ${result}; its cache may be stale: ${output}")
  endif()
endfunction()

texelforge_update(update-mime-database shared-mime-info "${datadir}/mime")
texelforge_update(update-desktop-database desktop-file-utils "${datadir}/applications")
texelforge_update(gtk-update-icon-cache gtk-update-icon-cache -q -t -f "${datadir}/icons/hicolor")
