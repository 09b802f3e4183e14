include("${CMAKE_CURRENT_LIST_DIR}/PaintStrings.cmake")
paint_string_table("${PROJECT_SOURCE_DIR}" "${PROJECT_BINARY_DIR}/generated")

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
