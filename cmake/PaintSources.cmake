# Which library a source file belongs to:
#  - src/app, src/view, src/controls, src/filterdlg: always the Qt library;
#  - src/platform, src/image, src/filters, src/tools, src/models, src/panels: the core library,
#    except files whose name ends in _qt.cpp, which need Qt.
set(PAINT_QT_ONLY_DIRS app view controls filterdlg)

function(paint_collect out kind)
  set(result)
  foreach(dir IN LISTS ARGN)
    get_filename_component(leaf "${dir}" NAME)
    file(GLOB_RECURSE files CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/${dir}/*.cpp")
    foreach(f IN LISTS files)
      set(is_qt OFF)
      if(leaf IN_LIST PAINT_QT_ONLY_DIRS OR f MATCHES "_qt\\.cpp$")
        set(is_qt ON)
      endif()
      if(kind STREQUAL "CORE" AND NOT is_qt)
        list(APPEND result "${f}")
      elseif(kind STREQUAL "UI" AND is_qt)
        list(APPEND result "${f}")
      endif()
    endforeach()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()
