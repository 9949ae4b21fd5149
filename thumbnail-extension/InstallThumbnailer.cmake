# Run by `cmake --install`: writes texelforge.thumbnailer naming the installed program by its absolute path,
# which is known only now (`--prefix` may differ from the configured prefix), and installs it. File managers
# run thumbnailers with a PATH of their own, or in a sandbox, so a bare program name is not enough.
#   thumbnailer_template, thumbnailer_stage: the file's template, and a folder in the build tree to write it
#   thumbnailer_bindir, thumbnailer_datadir: the programs' and the data folders, relative to the prefix or absolute

foreach(folder bindir datadir)
  if(NOT IS_ABSOLUTE "${thumbnailer_${folder}}")
    set(thumbnailer_${folder} "${CMAKE_INSTALL_PREFIX}/${thumbnailer_${folder}}")
  endif()
endforeach()
set(program "${thumbnailer_bindir}/texelforge-thumbnailer")
if(program MATCHES "[\n\r]")
  message(FATAL_ERROR "A thumbnailer file cannot name a program whose path holds a line break: ${program}")
endif()

# The desktop entry's rules: an argument with a reserved character is quoted, with \ " ` $ escaped inside the
# quotes; a literal % is doubled; then the key file's own escape doubles every backslash.
set(exec "${program}")
if(exec MATCHES "[] \t\"'\\\\<>~|&$*?#()`[]")
  string(REPLACE "\\" "\\\\" exec "${exec}")
  string(REPLACE "\"" "\\\"" exec "${exec}")
  string(REPLACE "`" "\\`" exec "${exec}")
  string(REPLACE "$" "\\$" exec "${exec}")
  set(exec "\"${exec}\"")
endif()
string(REPLACE "%" "%%" exec "${exec}")
string(REPLACE "\\" "\\\\" TEXELFORGE_THUMBNAILER_EXEC "${exec}")
string(REPLACE "\\" "\\\\" TEXELFORGE_THUMBNAILER_TRY_EXEC "${program}")

# One staging folder per destination, so that installs into two prefixes at once do not share the file.
string(SHA1 stage "$ENV{DESTDIR}|${CMAKE_INSTALL_PREFIX}")
set(staged "${thumbnailer_stage}/${stage}/texelforge.thumbnailer")
configure_file("${thumbnailer_template}" "${staged}" @ONLY)
file(INSTALL DESTINATION "${thumbnailer_datadir}/thumbnailers" TYPE FILE FILES "${staged}")
