# Keeps texelforge_en.ts from the code with Qt's lupdate, or checks it.
#   cmake -DMODE=update|check -DSOURCE_DIR=… -DFOLDERS=app,… -DINCLUDES=app,Packages,… -DTS_FILE=….ts
#         -DLUPDATE=… -DWORK_DIR=… -P this
# update: the file gets the counted texts of the code (new ones without forms, gone ones dropped).
# check:  fails when a counted text has no English forms (lupdate's or one lupdate cannot see, behind a
#         helper of our own), or when the file is not what update would make of it.
cmake_minimum_required(VERSION 3.25)

string(REPLACE "," ";" FOLDERS "${FOLDERS}")
string(REPLACE "," ";" INCLUDES "${INCLUDES}")
set(sources)
foreach(folder IN LISTS FOLDERS)
  file(GLOB_RECURSE found ${SOURCE_DIR}/${folder}/*.cpp ${SOURCE_DIR}/${folder}/*.h)
  list(FILTER found EXCLUDE REGEX "/Tests/")
  list(APPEND sources ${found})
endforeach()
list(SORT sources)
file(MAKE_DIRECTORY ${WORK_DIR})
list(JOIN sources "\n" listed)
file(WRITE ${WORK_DIR}/sources.txt "${listed}\n")

set(target ${TS_FILE})
if(MODE STREQUAL "check")
  set(target ${WORK_DIR}/texelforge_en.ts)
  file(COPY_FILE ${TS_FILE} ${target})
endif()
# The include paths let lupdate see the classes and namespaces that make the texts' contexts.
set(include_options)
foreach(folder IN LISTS INCLUDES)
  list(APPEND include_options -I ${SOURCE_DIR}/${folder})
endforeach()
# Only the texts with a count, without line numbers, so that edits elsewhere leave the file alone.
# lupdate of Qt 6.4 loops for ever on a template call inside the count argument: hence the time limit.
execute_process(
  COMMAND ${LUPDATE} -silent -pluralonly -locations none -no-obsolete -target-language en
          ${include_options} @${WORK_DIR}/sources.txt -ts ${target}
  TIMEOUT 120 RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "lupdate failed (${result}): ${errors}\nA count argument with a template call in it "
    "(static_cast<…>(…) inside another call) makes it loop: count into a variable first.")
endif()

# CMake's lists split at ";" outside brackets: texts keep neither, while they are looked at.
function(listable out text)
  string(REPLACE ";" "@semicolon@" text "${text}")
  string(REPLACE "[" "@open@" text "${text}")
  string(REPLACE "]" "@close@" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Every message needs both forms, finished.
file(READ ${target} written)
listable(catalog "${written}")
string(REGEX MATCHALL "<message numerus=\"yes\">[^<]*<source>[^<]*</source>([^/]|/[^m])*</message>" messages
  "${catalog}")
set(unfinished)
foreach(message IN LISTS messages)
  if(message MATCHES "type=\"unfinished\"" OR message MATCHES "<numerusform></numerusform>"
     OR message MATCHES "<numerusform/>")
    string(REGEX REPLACE ".*<source>([^<]*)</source>.*" "\\1" source "${message}")
    string(REPLACE "@semicolon@" ";" source "${source}")
    string(REPLACE "&apos;" "'" source "${source}")
    string(REPLACE "&quot;" "\"" source "${source}")
    string(REPLACE "&amp;" "&" source "${source}")
    string(APPEND unfinished "\n  ${source}")
  endif()
endforeach()

if(MODE STREQUAL "update")
  if(unfinished)
    message(STATUS "Write the singular and the plural of these in ${TS_FILE}, and mark them finished:${unfinished}")
  endif()
  return()
endif()

set(faults)
if(unfinished)
  string(APPEND faults "\nCounted texts without English forms:${unfinished}")
endif()
file(READ ${TS_FILE} committed)
if(NOT committed STREQUAL written)
  string(APPEND faults "\n${TS_FILE} is not what lupdate makes of the code")
endif()

# Texts lupdate cannot see (passed through a helper of ours) must still be in the catalog: every string
# literal with %n, up to its first escape, is part of a source there.
set(unseen)
foreach(file IN LISTS sources)
  file(READ ${file} code)
  if(NOT code MATCHES "%n")
    continue()
  endif()
  listable(code "${code}")
  string(REPLACE "\n" ";" lines "${code}")
  foreach(line IN LISTS lines)
    string(REGEX MATCHALL "\"([^\"\\\\]|\\\\.)*%n([^\"\\\\]|\\\\.)*\"" literals "${line}")
    foreach(literal IN LISTS literals)
      string(REGEX REPLACE "^\"(.*)\"$" "\\1" text "${literal}")
      string(REGEX MATCH "[^\\\\]*%n[^\\\\]*" piece "${text}")
      if(NOT piece)
        continue()
      endif()
      string(REPLACE "&" "&amp;" piece "${piece}")
      string(REPLACE "<" "&lt;" piece "${piece}")
      string(REPLACE ">" "&gt;" piece "${piece}")
      string(REPLACE "'" "&apos;" piece "${piece}")
      listable(piece "${piece}")
      string(FIND "${catalog}" "${piece}" at)
      if(at EQUAL -1)
        file(RELATIVE_PATH relative ${SOURCE_DIR} ${file})
        string(APPEND unseen "\n  ${relative}: ${literal}")
      endif()
    endforeach()
  endforeach()
endforeach()
if(unseen)
  string(APPEND faults "\nCounted texts lupdate does not find (call tr() or QCoreApplication::translate() "
    "with the text itself):${unseen}")
endif()

if(faults)
  message(FATAL_ERROR "${faults}\nBuild the target update_translations, then write the missing forms.")
endif()
message(STATUS "${TS_FILE}: every counted text has its English forms")
