# The default swatch library is written by our own generator into "Swatch Libraries/" beside the program.
add_executable(gen_swatches src/res/swatches/gen_swatches.cpp)
target_link_libraries(gen_swatches PRIVATE paint_core)
set(PAINT_SWATCH_DIR "${PROJECT_BINARY_DIR}/Swatch Libraries")
add_custom_command(OUTPUT "${PAINT_SWATCH_DIR}/Default.pal"
  COMMAND gen_swatches "${PAINT_SWATCH_DIR}"
  DEPENDS gen_swatches
  COMMENT "Generating the default swatch library")
add_custom_target(paint_swatches ALL DEPENDS "${PAINT_SWATCH_DIR}/Default.pal")
add_dependencies(Paint paint_swatches)
