# Fails when the program at PROGRAM names, among the libraries it loads at start, one whose name matches
# UNWANTED (a regular expression): each library a program loads costs every start of it (texelforge-actions
# starts for every command, the window at every launch).
#   cmake -DPROGRAM=… -DUNWANTED=… -P CheckLoadedLibraries.cmake
find_program(READELF readelf REQUIRED)
execute_process(COMMAND ${READELF} -d ${PROGRAM} OUTPUT_VARIABLE dynamic RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "readelf could not read ${PROGRAM}")
endif()
string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[[^]\n]+\\]" needed "${dynamic}")
set(found)
foreach(line IN LISTS needed)
  string(REGEX REPLACE ".*\\[([^]]+)\\].*" "\\1" library "${line}")
  if(library MATCHES "${UNWANTED}")
    list(APPEND found ${library})
  endif()
endforeach()
if(found)
  message(FATAL_ERROR "${PROGRAM} loads ${found}")
endif()
list(LENGTH needed count)
message(STATUS "${PROGRAM}: ${count} libraries, none of ${UNWANTED}")
