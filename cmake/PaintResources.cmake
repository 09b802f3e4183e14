# The string table is compiled from src/res/strings/*.tsv by a small host tool.
add_executable(gen_strings tools/gen_strings.cpp)
file(GLOB PAINT_STRING_FILES CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/src/res/strings/*.tsv")
# Each row also names its id: string_ids.h (in generated/, on paint_core's
# include path) has one constant per row.
set(PAINT_STRINGS_CPP "${PROJECT_BINARY_DIR}/generated/strings_data.cpp")
set(PAINT_STRING_IDS_H "${PROJECT_BINARY_DIR}/generated/string_ids.h")
add_custom_command(OUTPUT "${PAINT_STRINGS_CPP}" "${PAINT_STRING_IDS_H}"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${PROJECT_BINARY_DIR}/generated"
  COMMAND gen_strings "${PAINT_STRINGS_CPP}" "${PAINT_STRING_IDS_H}" ${PAINT_STRING_FILES}
  DEPENDS gen_strings ${PAINT_STRING_FILES}
  COMMENT "Generating the string table")

# Art (bitmaps, cursors, icons) lies in src/res/art/<kind>/<id>.<ext>; every file
# there goes into one Qt resource file, under :/art/<kind>/<file>.
file(GLOB_RECURSE PAINT_ART_FILES CONFIGURE_DEPENDS RELATIVE "${PROJECT_SOURCE_DIR}/src/res/art"
  "${PROJECT_SOURCE_DIR}/src/res/art/*")
set(PAINT_QRC "${PROJECT_BINARY_DIR}/generated/paint_art.qrc")
set(qrc "<RCC>\n  <qresource prefix=\"/art\">\n")
foreach(f IN LISTS PAINT_ART_FILES)
  string(APPEND qrc "    <file alias=\"${f}\">${PROJECT_SOURCE_DIR}/src/res/art/${f}</file>\n")
endforeach()
string(APPEND qrc "  </qresource>\n</RCC>\n")
file(CONFIGURE OUTPUT "${PAINT_QRC}" CONTENT "${qrc}")

# Menu and accelerator tables name their commands (res/menus/command_ids.h);
# the compiler checks each name exists, this check refuses a bare number.
set(PAINT_MENUS_H "${PROJECT_SOURCE_DIR}/src/res/menus/menus.h")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PAINT_MENUS_H}")
file(READ "${PAINT_MENUS_H}" menus_text)
string(REGEX MATCH "I\\([ \t]*[0-9][^)]*\\)|\\{\"[^\"]*\",[ \t]*[0-9]+[ \t]*\\}" bare_id "${menus_text}")
if(bare_id)
  message(FATAL_ERROR "src/res/menus/menus.h: a command id is a bare number (${bare_id}); "
    "name it in src/res/menus/command_ids.h")
endif()
