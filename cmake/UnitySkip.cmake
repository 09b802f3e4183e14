# Sources compiled on their own in a batched build. The screen capture's
# includes Xlib, whose macros would rename Qt's types in the sources after it;
# the filter tests below include filters/filter_call.h, whose
# filters::FilterCall is another thing than filters/filter_descriptors.h's,
# which their batch-mates include. (src/filters/ is never batched: its sources
# carry their own vectoriser option.)
set(PAINT_UNITY_SKIP_SRC
  src/platform/screen_capture_qt.cpp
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
