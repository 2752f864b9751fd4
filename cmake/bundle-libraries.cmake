# Install step: copies into <folder>/lib every shared library that ${program} and ${plugins} need,
# directly or through each other, as the dynamic linker would find them on this machine, and the
# libraries ${opened} that Qt opens itself, with theirs. Left out is
# glibc, which every Linux system has and which must match the system's own dynamic linker.
set(folder "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
file(GET_RUNTIME_DEPENDENCIES
  EXECUTABLES "${program}"
  MODULES ${plugins}
  LIBRARIES ${opened}
  RESOLVED_DEPENDENCIES_VAR resolved
  UNRESOLVED_DEPENDENCIES_VAR unresolved
  PRE_EXCLUDE_REGEXES
    "^ld-linux" "^libc\\.so" "^libm\\.so" "^libmvec\\.so" "^libpthread\\.so" "^libdl\\.so"
    "^librt\\.so" "^libresolv\\.so" "^libutil\\.so" "^libanl\\.so" "^libnsl\\.so"
  POST_EXCLUDE_REGEXES "/ld-linux")
if(unresolved)
  message(FATAL_ERROR "Libraries not found for the portable folder: ${unresolved}")
endif()
file(MAKE_DIRECTORY "${folder}/lib")
list(LENGTH resolved count)
list(LENGTH opened opened_count)
math(EXPR count "${count} + ${opened_count}")
message(STATUS "Bundling ${count} libraries into ${folder}/lib")
foreach(library ${resolved} ${opened})
  get_filename_component(name "${library}" NAME)
  # By the name the program asks for, with the content of the file the link points at.
  file(COPY_FILE "${library}" "${folder}/lib/${name}")
endforeach()
