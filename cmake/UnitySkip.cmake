# Sources compiled on their own in a batched build. Those that include Xlib:
# its macros would rename Qt's types in the sources after them, and its types
# (Mask, Window) clash with the program's own.
# (src/filters/ is never batched: its sources carry their own vectoriser
# option.)
set(PAINT_UNITY_SKIP_SRC
  src/platform/screen_capture_qt.cpp
)
set(PAINT_UNITY_SKIP_TESTS
  app/quit_xvfb.cpp
  app/slow_reads_xvfb.cpp
)
list(TRANSFORM PAINT_UNITY_SKIP_SRC PREPEND "${PROJECT_SOURCE_DIR}/")
set_source_files_properties(${PAINT_UNITY_SKIP_SRC} DIRECTORY "${PROJECT_SOURCE_DIR}"
  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
# (The tests' targets are made in their own folder, which holds their sources' properties.)
list(TRANSFORM PAINT_UNITY_SKIP_TESTS PREPEND "${PROJECT_SOURCE_DIR}/tests/")
set_source_files_properties(${PAINT_UNITY_SKIP_TESTS} DIRECTORY "${PROJECT_SOURCE_DIR}/tests"
  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
