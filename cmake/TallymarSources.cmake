# Every folder with sources lists them in its sources.cmake (tools/checks/source_lists.py keeps
# the lists and a CTest check fails on a source that is in none). A new file changes a list, so
# CMake configures again and the code generator sees a new Q_OBJECT header at once.
#
# Each command adds the named files, relative to the list's folder, to one variable of the
# scope that includes the list.
macro(tallymar_data_sources)
  foreach(file ${ARGN})
    list(APPEND TALLYMAR_DATA_SOURCES ${CMAKE_CURRENT_LIST_DIR}/${file})
  endforeach()
endmacro()
macro(tallymar_app_sources)
  foreach(file ${ARGN})
    list(APPEND TALLYMAR_APP_SOURCES ${CMAKE_CURRENT_LIST_DIR}/${file})
  endforeach()
endmacro()
macro(tallymar_test_sources)
  foreach(file ${ARGN})
    list(APPEND TALLYMAR_TEST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/${file})
  endforeach()
endmacro()
macro(tallymar_bench_sources)
  foreach(file ${ARGN})
    list(APPEND TALLYMAR_BENCH_SOURCES ${CMAKE_CURRENT_LIST_DIR}/${file})
  endforeach()
endmacro()
macro(tallymar_tool_sources)
  foreach(file ${ARGN})
    list(APPEND TALLYMAR_TOOL_SOURCES ${CMAKE_CURRENT_LIST_DIR}/${file})
  endforeach()
endmacro()
