# The string table is compiled from src/res/strings/*.tsv by a small host tool.
# Each row also names its id: string_ids.h has one constant per row.
# Sets PAINT_STRINGS_CPP and PAINT_STRING_IDS_H (both in OUT_DIR).
function(paint_string_table ROOT OUT_DIR)
  add_executable(gen_strings "${ROOT}/tools/gen_strings.cpp")
  file(GLOB files CONFIGURE_DEPENDS "${ROOT}/src/res/strings/*.tsv")
  set(cpp "${OUT_DIR}/strings_data.cpp")
  set(ids "${OUT_DIR}/string_ids.h")
  add_custom_command(OUTPUT "${cpp}" "${ids}"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${OUT_DIR}"
    COMMAND gen_strings "${cpp}" "${ids}" ${files}
    DEPENDS gen_strings ${files}
    COMMENT "Generating the string table")
  set(PAINT_STRINGS_CPP "${cpp}" PARENT_SCOPE)
  set(PAINT_STRING_IDS_H "${ids}" PARENT_SCOPE)
endfunction()
