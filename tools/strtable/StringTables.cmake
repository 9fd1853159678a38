# kestrion_add_string_tables(<target>)
# Generates, from the string lists in data/strings, the engine's three
# language files (into <build>/data/Resources/Entities/), attached to <target>.
# Call it from the folder that defines <target>: custom command outputs belong
# to that folder.
# <build>/data also gets the lang.txt naming the files' language (strtable's
# default), so that it is a whole working folder for the tables: the tools
# load them from there.
function(kestrion_add_string_tables target)
  set(_lists ${PROJECT_SOURCE_DIR}/data/strings)
  set(_out ${CMAKE_BINARY_DIR}/data/Resources/Entities)
  set(_gen ${CMAKE_CURRENT_BINARY_DIR}/generated)
  file(MAKE_DIRECTORY ${_out} ${_gen})
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/data/lang.txt CONTENT "English\n")

  set(_files)

  foreach(pair rv3core:rv3corestrings rv3:rv3strings rv3xml:rv3xmlstrings)
    string(REPLACE ":" ";" pair ${pair})
    list(GET pair 0 _list)
    list(GET pair 1 _file)
    add_custom_command(
      OUTPUT ${_out}/${_file}.str
      COMMAND strtable ${_lists}/${_list}.tsv --str ${_out}/${_file}.str
      DEPENDS strtable ${_lists}/${_list}.tsv
      COMMENT "Generating ${_file}.str"
      VERBATIM)
    list(APPEND _files ${_out}/${_file}.str)
  endforeach()

  target_sources(${target} PRIVATE ${_files})
endfunction()

# kestrion_add_game_string_table(<target>)
# Generates the game's language file (<build>/data/Resources/Entities/
# language.str) and its compiled-in name index, which is compiled into
# <target>. Call it from the folder that defines <target>.
function(kestrion_add_game_string_table target)
  set(_lists ${PROJECT_SOURCE_DIR}/data/strings)
  set(_out ${CMAKE_BINARY_DIR}/data/Resources/Entities)
  set(_gen ${CMAKE_CURRENT_BINARY_DIR}/generated)
  file(MAKE_DIRECTORY ${_out} ${_gen})
  add_custom_command(
    OUTPUT ${_out}/language.str ${_gen}/KVLanguageModule.cpp
    COMMAND strtable ${_lists}/kv.tsv --str ${_out}/language.str
            --cpp ${_gen}/KVLanguageModule.cpp --function KVLanguageModule --module KV
            --file Resources/Entities/language.str
    DEPENDS strtable ${_lists}/kv.tsv
    COMMENT "Generating the game's string table"
    VERBATIM)
  target_sources(${target} PRIVATE ${_out}/language.str ${_gen}/KVLanguageModule.cpp)
endfunction()
