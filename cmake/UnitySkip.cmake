# Sources compiled on their own in a batched build: each declares a file-local
# helper or constant whose name another source of its target, or a header a
# batch-mate includes, declares too; or, like the screen capture's, includes
# Xlib, whose macros would rename Qt's types in the sources after it.
# (src/filters/ is never batched: its sources carry their own vectoriser option.)
set(PAINT_UNITY_SKIP_SRC
  src/platform/screen_capture_qt.cpp
)
set(PAINT_UNITY_SKIP_TESTS
  tests/app/app_dialogs_xvfb.cpp
  tests/app/color_management_test.cpp
  tests/app/color_picker_frame_test.cpp
  tests/app/dialog_walk_test.cpp
  tests/app/document_state_test.cpp
  tests/app/document_test.cpp
  tests/app/keys_xvfb.cpp
  tests/app/panels_wm_xvfb.cpp
  tests/app/save_flow_xvfb.cpp
  tests/app/standard_dialogs_test.cpp
  tests/controls/gallery_xvfb.cpp
  tests/filters/adjust_models_test.cpp
  tests/filters/camera_test.cpp
  tests/filters/filter_descriptors_test.cpp
  tests/filters/geometric_test.cpp
  tests/filters/neighbourhood_test.cpp
  tests/filters/random_test.cpp
  tests/filters/relief_test.cpp
  tests/filters/tone_filters_test.cpp
  tests/image/canvas_transform_test.cpp
  tests/image/edit_ops_test.cpp
  tests/image/file_helpers_test.cpp
  tests/image/image_commands_test.cpp
  tests/image/image_sources_test.cpp
  tests/image/out_of_memory_test.cpp
  tests/image/polygon_raster_test.cpp
  tests/image/undo_test.cpp
  tests/models/gradient_edit_model_test.cpp
  tests/models/gradient_file_test.cpp
  tests/models/picture_brush_test.cpp
  tests/panels/color_box_qt.cpp
  tests/panels/gradient_editor_qt.cpp
  tests/platform/bitmap_colorres_test.cpp
  tests/platform/bitmap_dib_test.cpp
  tests/platform/bitmap_ops_test.cpp
  tests/platform/codec_cancel_test.cpp
  tests/platform/codec_jpeg_bands_test.cpp
  tests/platform/codec_jpeg_test.cpp
  tests/platform/codec_own_test.cpp
  tests/platform/codec_png_test.cpp
  tests/platform/codec_read_test.cpp
  tests/platform/codec_reopen_test.cpp
  tests/platform/codec_roundtrip_test.cpp
  tests/platform/codec_tiff_test.cpp
  tests/platform/eps_limits_test.cpp
  tests/platform/number_format_test.cpp
  tests/platform/scanner_test.cpp
  tests/platform/shell_pidl_test.cpp
  tests/tools/bucket_tool_test.cpp
  tests/tools/clone_stamp_test.cpp
  tests/tools/effect_brushes_test.cpp
  tests/tools/gradient_fill_test.cpp
  tests/tools/move_crop_test.cpp
  tests/tools/out_of_memory_test.cpp
  tests/tools/retouch_brushes_test.cpp
  tests/tools/selection_commands_test.cpp
  tests/tools/selection_tools_test.cpp
  tests/tools/spray_brushes_test.cpp
  tests/tools/stroke_engine_test.cpp
  tests/tools/transform_test.cpp
  tests/tools/view_tools_test.cpp
  tests/view/composite_capture_dialog_test.cpp
  tests/view/edit_commands_view_test.cpp
  tests/view/filter_commands_view_test.cpp
  tests/view/image_dialogs_view_test.cpp
  tests/view/new_image_dialog_test.cpp
)
list(TRANSFORM PAINT_UNITY_SKIP_SRC PREPEND "${PROJECT_SOURCE_DIR}/")
list(TRANSFORM PAINT_UNITY_SKIP_TESTS PREPEND "${PROJECT_SOURCE_DIR}/")
set_source_files_properties(${PAINT_UNITY_SKIP_SRC} DIRECTORY "${PROJECT_SOURCE_DIR}"
  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
set_source_files_properties(${PAINT_UNITY_SKIP_TESTS} DIRECTORY "${PROJECT_SOURCE_DIR}/tests"
  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
