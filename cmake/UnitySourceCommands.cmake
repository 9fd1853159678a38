# cmake -DBUILD_DIR=<build> -DOUT=<file> -P UnitySourceCommands.cmake
# Writes, one a line, a syntax-only compile of every source file that the
# build compiles inside a unity batch, with the batch's own flags: a file that
# leans on an include of the file before it in its batch fails here.
file(READ ${BUILD_DIR}/compile_commands.json _json)
string(JSON _count LENGTH "${_json}")
set(_lines "")
math(EXPR _last "${_count} - 1")
foreach(i RANGE ${_last})
  string(JSON _file GET "${_json}" ${i} file)
  if(NOT _file MATCHES "/Unity/unity_[0-9]+_cxx\\.cxx$")
    continue()
  endif()
  string(JSON _dir GET "${_json}" ${i} directory)
  string(JSON _cmd GET "${_json}" ${i} command)
  string(REGEX REPLACE " -o [^ ]+" "" _cmd "${_cmd}")
  file(STRINGS ${_file} _includes REGEX "^#include \"")
  foreach(_inc ${_includes})
    string(REGEX REPLACE "^#include \"(.*)\"$" "\\1" _src "${_inc}")
    string(REPLACE " -c ${_file}" " -fsyntax-only -c ${_src}" _one "${_cmd}")
    string(APPEND _lines "cd ${_dir} && ${_one}\n")
  endforeach()
endforeach()
file(WRITE ${OUT} "${_lines}")
