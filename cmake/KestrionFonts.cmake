# The data set's fonts: DejaVu from the Debian package fonts-dejavu-core,
# copied with the package's copyright file into <build>/data/resources/fonts/
# beside the font registry. No font file is kept in the repository.
set(_dejavu_dir /usr/share/fonts/truetype/dejavu)
# mkguiart letters its pictures with the same faces, read from the system.
set(KESTRION_FONT_SOURCE_DIR ${_dejavu_dir})
set(_dejavu_copyright /usr/share/doc/fonts-dejavu-core/copyright)
set(KESTRION_FONT_FILES
  DejaVuSans.ttf DejaVuSans-Bold.ttf
  DejaVuSerif.ttf DejaVuSerif-Bold.ttf
  DejaVuSansMono.ttf DejaVuSansMono-Bold.ttf)
set(KESTRION_FONTS_DIR ${CMAKE_BINARY_DIR}/data/resources/fonts)

foreach(_font ${KESTRION_FONT_FILES})
  if(NOT EXISTS ${_dejavu_dir}/${_font})
    message(FATAL_ERROR "Font ${_dejavu_dir}/${_font} is missing: install the Debian package "
                        "fonts-dejavu-core (scripts/install-deps does).")
  endif()
endforeach()
if(NOT EXISTS ${_dejavu_copyright})
  message(FATAL_ERROR "${_dejavu_copyright} is missing: install the Debian package fonts-dejavu-core.")
endif()

set(_font_outputs)
foreach(_file ${KESTRION_FONT_FILES})
  list(APPEND _font_outputs ${KESTRION_FONTS_DIR}/${_file})
  add_custom_command(OUTPUT ${KESTRION_FONTS_DIR}/${_file}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${_dejavu_dir}/${_file} ${KESTRION_FONTS_DIR}/${_file}
    DEPENDS ${_dejavu_dir}/${_file} VERBATIM)
endforeach()
add_custom_command(OUTPUT ${KESTRION_FONTS_DIR}/copyright ${KESTRION_FONTS_DIR}/fontregistry.xnt
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${_dejavu_copyright} ${KESTRION_FONTS_DIR}/copyright
  COMMAND ${CMAKE_COMMAND} -E copy_if_different ${PROJECT_SOURCE_DIR}/data/resources/fonts/fontregistry.xnt
          ${KESTRION_FONTS_DIR}/fontregistry.xnt
  DEPENDS ${_dejavu_copyright} ${PROJECT_SOURCE_DIR}/data/resources/fonts/fontregistry.xnt VERBATIM)
# Part of every build, so tests and tools find the fonts where the game does.
add_custom_target(kestrion_fonts ALL
  DEPENDS ${_font_outputs} ${KESTRION_FONTS_DIR}/copyright ${KESTRION_FONTS_DIR}/fontregistry.xnt)
