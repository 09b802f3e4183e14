# The default gradient files are written by our own generator into Gradients/ beside the program.
add_executable(gen_gradients src/res/gradients/gen_gradients.cpp)
target_link_libraries(gen_gradients PRIVATE paint_core)
set(PAINT_GRADIENT_DIR "${PROJECT_BINARY_DIR}/Gradients")
add_custom_command(OUTPUT "${PAINT_GRADIENT_DIR}/aa.gdt"
  COMMAND gen_gradients "${PAINT_GRADIENT_DIR}"
  DEPENDS gen_gradients
  COMMENT "Generating the default gradient files")
add_custom_target(paint_gradients ALL DEPENDS "${PAINT_GRADIENT_DIR}/aa.gdt")
add_dependencies(Paint paint_gradients)
