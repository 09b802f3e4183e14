# The pattern textures are drawn by our own generator into Textures/ beside the program.
add_executable(gen_textures src/res/textures/gen_textures.cpp)
target_link_libraries(gen_textures PRIVATE paint_core)
set(PAINT_TEXTURE_DIR "${PROJECT_BINARY_DIR}/Textures")
add_custom_command(OUTPUT "${PAINT_TEXTURE_DIR}/bricks.bmp"
  COMMAND gen_textures "${PAINT_TEXTURE_DIR}"
  DEPENDS gen_textures
  COMMENT "Generating the pattern textures")
add_custom_target(paint_textures ALL DEPENDS "${PAINT_TEXTURE_DIR}/bricks.bmp")
add_dependencies(Paint paint_textures)
