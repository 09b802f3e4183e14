# Sources compiled on their own in a batched build. The screen capture's
# includes Xlib, whose macros would rename Qt's types in the sources after it.
# (src/filters/ is never batched: its sources carry their own vectoriser
# option.)
set(PAINT_UNITY_SKIP_SRC
  src/platform/screen_capture_qt.cpp
)
list(TRANSFORM PAINT_UNITY_SKIP_SRC PREPEND "${PROJECT_SOURCE_DIR}/")
set_source_files_properties(${PAINT_UNITY_SKIP_SRC} DIRECTORY "${PROJECT_SOURCE_DIR}"
  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
