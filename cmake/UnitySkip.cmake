# Sources compiled on their own in a batched build: each declares a file-local
# helper or constant whose name another source of its target, or a header a
# batch-mate includes, declares too. (src/filters/ is never batched: its
# sources carry their own vectoriser option; Xlib's macros would rename Qt's
# types in the sources after the screen capture's. The filter tests below
# include filters/filter_call.h, whose filters::FilterCall is another thing
# than filters/filter_descriptors.h's, which their batch-mates include.)
set(PAINT_UNITY_SKIP_SRC
  src/app/browser_logic.cpp
  src/app/child_frame.cpp
  src/app/dlg_preferences.cpp
  src/app/main_frame.cpp
  src/app/main_frame_panels.cpp
  src/app/shell_context_menu.cpp
  src/app/shell_tree_ctrl.cpp
  src/app/thumb_view_wnd.cpp
  src/controls/control_bitmaps.cpp
  src/controls/gradient_option_panel.cpp
  src/controls/image_slider.cpp
  src/controls/num_edit.cpp
  src/controls/option_panel.cpp
  src/controls/paint_option_panels.cpp
  src/controls/popup.cpp
  src/controls/tool_art.cpp
  src/controls/tool_box_bar.cpp
  src/controls/tool_option_panels.cpp
  src/controls/view_option_panels.cpp
  src/filterdlg/dlg_camera_enhance.cpp
  src/filterdlg/dlg_color_balance.cpp
  src/filterdlg/dlg_color_correction.cpp
  src/filterdlg/dlg_color_shade.cpp
  src/filterdlg/dlg_curves.cpp
  src/filterdlg/dlg_fibers.cpp
  src/filterdlg/dlg_filter_preview.cpp
  src/filterdlg/dlg_hue_saturation.cpp
  src/filterdlg/dlg_levels.cpp
  src/filterdlg/dlg_motion_blur.cpp
  src/filterdlg/dlg_noise.cpp
  src/filterdlg/dlg_paper_tile.cpp
  src/filterdlg/dlg_rgb_shift.cpp
  src/filterdlg/dlg_spread_shift.cpp
  src/filterdlg/dlg_texture_fill.cpp
  src/filterdlg/dlg_unopened.cpp
  src/filterdlg/dlg_user_filter.cpp
  src/filterdlg/filter_dialogs.cpp
  src/image/app_state.cpp
  src/image/color_mode.cpp
  src/image/edit_ops.cpp
  src/image/image_commands.cpp
  src/image/image_sources.cpp
  src/image/metafile_dc.cpp
  src/models/brush_curve.cpp
  src/models/brush_shapes.cpp
  src/models/color_palette.cpp
  src/models/color_picker_model.cpp
  src/models/gradient_file.cpp
  src/models/picture_brush.cpp
  src/models/thumb_grid.cpp
  src/panels/color_combo_qt.cpp
  src/panels/color_mixer_qt.cpp
  src/panels/dlg_brush_curve_qt.cpp
  src/panels/dlg_brush_library_qt.cpp
  src/panels/dlg_brush_tip_qt.cpp
  src/panels/dlg_color_picker_qt.cpp
  src/panels/dlg_picture_brush_qt.cpp
  src/panels/gradient_editor_qt.cpp
  src/platform/bitmap_size.cpp
  src/platform/clipboard.cpp
  src/platform/codec_eps.cpp
  src/platform/codec_jpeg.cpp
  src/platform/codec_macpaint.cpp
  src/platform/codec_magick.cpp
  src/platform/codec_pict.cpp
  src/platform/codec_png.cpp
  src/platform/codec_tiff.cpp
  src/platform/codec_wpg.cpp
  src/platform/codecs.cpp
  src/platform/color_res.cpp
  src/platform/dib.cpp
  src/platform/fonts_qt.cpp
  src/platform/icc_profiles.cpp
  src/platform/image_probe.cpp
  src/platform/number_format.cpp
  src/platform/printer_qt.cpp
  src/platform/scanner.cpp
  src/platform/scratch_buffer.cpp
  src/platform/screen_capture.cpp
  src/platform/screen_capture_qt.cpp
  src/platform/string_table.cpp
  src/res/brushes/gen_brush_textures.cpp
  src/res/brushes/gen_pictures.cpp
  src/res/textures/gen_textures.cpp
  src/tools/brush_effects.cpp
  src/tools/bucket_tool.cpp
  src/tools/gradient_fill.cpp
  src/tools/gradient_tool.cpp
  src/tools/mask_ops.cpp
  src/tools/selection_commands.cpp
  src/tools/selection_tools.cpp
  src/tools/tool_registry.cpp
  src/tools/transform_math.cpp
  src/tools/view_tools.cpp
  src/view/dlg_blend.cpp
  src/view/dlg_image_size.cpp
  src/view/edit_commands.cpp
  src/view/overlay_painter.cpp
  src/view/paint_view.cpp
  src/view/paint_view_filters.cpp
  src/view/paint_view_image_dialogs.cpp
  src/view/paint_view_select.cpp
  src/view/ruler_bar.cpp
  src/view/tool_commands.cpp
  src/view/tool_cursors.cpp
)
set(PAINT_UNITY_SKIP_TESTS
  tests/filters/geometric_test.cpp
  tests/filters/neighbourhood_test.cpp
  tests/filters/random_test.cpp
)
list(TRANSFORM PAINT_UNITY_SKIP_SRC PREPEND "${PROJECT_SOURCE_DIR}/")
list(TRANSFORM PAINT_UNITY_SKIP_TESTS PREPEND "${PROJECT_SOURCE_DIR}/")
set_source_files_properties(${PAINT_UNITY_SKIP_SRC} DIRECTORY "${PROJECT_SOURCE_DIR}"
  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
set_source_files_properties(${PAINT_UNITY_SKIP_TESTS} DIRECTORY "${PROJECT_SOURCE_DIR}/tests"
  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
