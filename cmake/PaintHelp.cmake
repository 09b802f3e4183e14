# The help files are compiled from our own HTML pages with chmcmd (fp-utils)
# into the program's folder, where the help viewer looks for them.
find_program(CHMCMD chmcmd REQUIRED)
set(PAINT_HELP_BOOKS Vellumix VellumixHints FollowUp)
set(PAINT_HELP_OUTPUTS)
foreach(book IN LISTS PAINT_HELP_BOOKS)
  set(src "${PROJECT_SOURCE_DIR}/src/res/help/${book}")
  set(work "${PROJECT_BINARY_DIR}/help-src/${book}")
  file(GLOB pages CONFIGURE_DEPENDS "${src}/*")
  add_custom_command(OUTPUT "${PROJECT_BINARY_DIR}/${book}.chm"
    COMMAND ${CMAKE_COMMAND} -E rm -rf "${work}"
    COMMAND ${CMAKE_COMMAND} -E copy_directory "${src}" "${work}"
    COMMAND ${CMAKE_COMMAND} -E chdir "${work}" ${CHMCMD} --no-html-scan "${book}.hhp" > /dev/null
    COMMAND ${CMAKE_COMMAND} -E copy "${work}/${book}.chm" "${PROJECT_BINARY_DIR}/${book}.chm"
    DEPENDS ${pages}
    COMMENT "Compiling the help file ${book}.chm")
  list(APPEND PAINT_HELP_OUTPUTS "${PROJECT_BINARY_DIR}/${book}.chm")
endforeach()
add_custom_target(paint_help ALL DEPENDS ${PAINT_HELP_OUTPUTS})
add_dependencies(Paint paint_help)
