# The picture brushes are drawn by our own generator into BrushPicture/ beside the program.
add_executable(gen_pictures src/res/brushes/gen_pictures.cpp)
target_link_libraries(gen_pictures PRIVATE paint_core)
set(PAINT_PICTURE_DIR "${PROJECT_BINARY_DIR}/BrushPicture")
add_custom_command(OUTPUT "${PAINT_PICTURE_DIR}/01 flower.pbp"
  COMMAND gen_pictures "${PAINT_PICTURE_DIR}"
  DEPENDS gen_pictures
  COMMENT "Generating the picture brushes")
add_custom_target(paint_pictures ALL DEPENDS "${PAINT_PICTURE_DIR}/01 flower.pbp")
add_dependencies(Paint paint_pictures)
