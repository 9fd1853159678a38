# Resources built into a program, as the game's module carried them: the
# game-definition document of data/gdf and the file version
# (KESTRION_FILE_VERSION, else the project's version). Only the programs that
# own them carry them: the game, the tools that stand in for it and the tests
# of what reads them; a program without them finds none.

if(NOT DEFINED KESTRION_FILE_VERSION)
  set(KESTRION_FILE_VERSION "${PROJECT_VERSION}")
endif()

# kestrion_embed_program_resources(<target> [OWN_FILES] [FILES <name> <type> <path>...])
# Without OWN_FILES the program carries the game's resources above; FILES
# adds files of the program's own, each found by its name and type (the
# launcher's pictures, "1032" of type "IMAGE"), and OWN_FILES leaves the
# game-definition document out.
function(kestrion_embed_program_resources target)
  cmake_parse_arguments(ARG "OWN_FILES" "" "FILES" ${ARGN})
  set(_table ${CMAKE_CURRENT_BINARY_DIR}/${target}_EmbeddedResourceTable.cpp)
  set(_gdf ${PROJECT_SOURCE_DIR}/data/gdf/GameDefinition.xml)
  set(_depends ${PROJECT_SOURCE_DIR}/cmake/KestrionEmbedResources.cmake)
  set(_args "-DVERSION=${KESTRION_FILE_VERSION}")
  if(NOT ARG_OWN_FILES)
    list(APPEND _args -DGDF=${_gdf})
    list(APPEND _depends ${_gdf})
  endif()
  if(ARG_FILES)
    set(_list ${CMAKE_CURRENT_BINARY_DIR}/${target}_EmbeddedFiles.txt)
    set(_lines "")
    set(_files ${ARG_FILES})
    while(_files)
      list(POP_FRONT _files _name _type _path)
      string(APPEND _lines "${_name}|${_type}|${_path}\n")
      list(APPEND _depends ${_path})
    endwhile()
    file(GENERATE OUTPUT ${_list} CONTENT "${_lines}")
    list(APPEND _args -DFILES=${_list})
    list(APPEND _depends ${_list})
  endif()
  add_custom_command(OUTPUT ${_table}
    COMMAND ${CMAKE_COMMAND} -DOUT=${_table} ${_args}
            -P ${PROJECT_SOURCE_DIR}/cmake/KestrionEmbedResources.cmake
    DEPENDS ${_depends}
    COMMENT "Embedding the resources of ${target}")
  target_sources(${target} PRIVATE ${_table})
endfunction()
