# The default brush sets are drawn by our own generator into Brushes/ beside the program.
add_executable(gen_brushes src/res/brushes/gen_brushes.cpp)
target_link_libraries(gen_brushes PRIVATE paint_core)
set(PAINT_BRUSH_DIR "${PROJECT_BINARY_DIR}/Brushes")
add_custom_command(OUTPUT "${PAINT_BRUSH_DIR}/Basic.pbr"
  COMMAND gen_brushes "${PAINT_BRUSH_DIR}"
  DEPENDS gen_brushes
  COMMENT "Generating the default brush sets")
add_custom_target(paint_brushes ALL DEPENDS "${PAINT_BRUSH_DIR}/Basic.pbr")
add_dependencies(Paint paint_brushes)

# The brush textures are drawn by our own generator into BrushTexture/.
add_executable(gen_brush_textures src/res/brushes/gen_brush_textures.cpp)
target_link_libraries(gen_brush_textures PRIVATE paint_core)
set(PAINT_BRUSH_TEXTURE_DIR "${PROJECT_BINARY_DIR}/BrushTexture")
add_custom_command(OUTPUT "${PAINT_BRUSH_TEXTURE_DIR}/01-plain.bmp"
  COMMAND gen_brush_textures "${PAINT_BRUSH_TEXTURE_DIR}"
  DEPENDS gen_brush_textures
  COMMENT "Generating the brush textures")
add_custom_target(paint_brush_textures ALL DEPENDS "${PAINT_BRUSH_TEXTURE_DIR}/01-plain.bmp")
add_dependencies(Paint paint_brush_textures)
