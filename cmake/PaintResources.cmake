# The string table is compiled from src/res/strings/*.tsv by a small host tool.
add_executable(gen_strings tools/gen_strings.cpp)
file(GLOB PAINT_STRING_FILES CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/src/res/strings/*.tsv")
set(PAINT_STRINGS_CPP "${PROJECT_BINARY_DIR}/generated/strings_data.cpp")
add_custom_command(OUTPUT "${PAINT_STRINGS_CPP}"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${PROJECT_BINARY_DIR}/generated"
  COMMAND gen_strings "${PAINT_STRINGS_CPP}" ${PAINT_STRING_FILES}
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
