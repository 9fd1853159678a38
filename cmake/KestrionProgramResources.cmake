# Resources built into a program, as the game's module carried them: the
# game-definition document of data/gdf and the file version
# (KESTRION_FILE_VERSION, else the project's version). Only the programs that
# own them carry them: the game, the tools that stand in for it and the tests
# of what reads them; a program without them finds none.

if(NOT DEFINED KESTRION_FILE_VERSION)
  set(KESTRION_FILE_VERSION "${PROJECT_VERSION}")
endif()

# kestrion_embed_program_resources(<target>)
function(kestrion_embed_program_resources target)
  set(_table ${CMAKE_CURRENT_BINARY_DIR}/${target}_EmbeddedResourceTable.cpp)
  set(_gdf ${PROJECT_SOURCE_DIR}/data/gdf/GameDefinition.xml)
  add_custom_command(OUTPUT ${_table}
    COMMAND ${CMAKE_COMMAND} -DOUT=${_table} -DGDF=${_gdf} "-DVERSION=${KESTRION_FILE_VERSION}"
            -P ${PROJECT_SOURCE_DIR}/cmake/KestrionEmbedResources.cmake
    DEPENDS ${_gdf} ${PROJECT_SOURCE_DIR}/cmake/KestrionEmbedResources.cmake
    COMMENT "Embedding the resources of ${target}")
  target_sources(${target} PRIVATE ${_table})
endfunction()
