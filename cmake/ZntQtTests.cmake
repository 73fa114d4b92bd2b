# One CTest entry per test function of a Qt Test program, found when CTest runs (as
# gtest_discover_tests does for GoogleTest), so that a skipped case is reported as skipped
# and not hidden among the passes of its program.
#
# znt_discover_qt_tests(TARGET [TIMEOUT seconds] [FUNCTION_TIMEOUT seconds]
#                       [ENVIRONMENT VAR=value...])
# FUNCTION_TIMEOUT (QTEST_FUNCTION_TIMEOUT) is how long Qt Test lets one test function run
# before it stops the program with the function's name; TIMEOUT is CTest's for the entry.
set(ZNT_QT_TEST_DISCOVERY_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/ZntQtTestDiscovery.cmake)

function(znt_discover_qt_tests target)
  cmake_parse_arguments(arg "" "TIMEOUT;FUNCTION_TIMEOUT" "ENVIRONMENT" ${ARGN})
  if(NOT arg_TIMEOUT)
    set(arg_TIMEOUT 300)
  endif()
  if(NOT arg_FUNCTION_TIMEOUT)
    set(arg_FUNCTION_TIMEOUT ${arg_TIMEOUT})
  endif()
  math(EXPR function_timeout_ms "${arg_FUNCTION_TIMEOUT} * 1000")
  list(APPEND arg_ENVIRONMENT "QTEST_FUNCTION_TIMEOUT=${function_timeout_ms}")
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_qt_tests.cmake)
  file(GENERATE OUTPUT ${include_file} CONTENT
"set(ZNT_QT_TEST_NAME [==[${target}]==])
set(ZNT_QT_TEST_PROGRAM [==[$<TARGET_FILE:${target}>]==])
set(ZNT_QT_TEST_TIMEOUT [==[${arg_TIMEOUT}]==])
set(ZNT_QT_TEST_ENVIRONMENT [==[${arg_ENVIRONMENT}]==])
set(ZNT_CMAKE_COMMAND [==[${CMAKE_COMMAND}]==])
set(ZNT_QT_TEST_EMULATOR [==[${CMAKE_CROSSCOMPILING_EMULATOR}]==])
include([==[${ZNT_QT_TEST_DISCOVERY_SCRIPT}]==])
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
endfunction()
