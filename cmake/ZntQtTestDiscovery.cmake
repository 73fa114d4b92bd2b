# Run by CTest through a file that znt_discover_qt_tests generated: asks the Qt Test
# program for its test functions and adds one test for each. A program that cannot list
# them gets one entry that runs it whole, so its failure shows. A cross build's programs
# run through its emulator (Wine for the Windows build).

# Qt Test prints "SKIP   : Class::function(row) reason" per skipped row and ends with
# "Totals: N passed, N failed, N skipped, ...": the entry counts as skipped only when
# nothing in it failed and something was skipped.
set(skip_expression "Totals: [0-9]+ passed, 0 failed, [1-9][0-9]* skipped")

execute_process(
  COMMAND ${ZNT_CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen
          ${ZNT_QT_TEST_EMULATOR} ${ZNT_QT_TEST_PROGRAM} -functions
  OUTPUT_VARIABLE listing
  RESULT_VARIABLE status
  ERROR_QUIET
  TIMEOUT 60)
# The functions of one program run one at a time, as they did in one process: cases that
# start real programs on displays of their own do not compete with each other for the
# machine (programs of different tests still run side by side).
string(REGEX MATCHALL "[A-Za-z_][A-Za-z0-9_]*\\(\\)" functions "${listing}")
if(NOT status EQUAL 0 OR NOT functions)
  add_test(${ZNT_QT_TEST_NAME} ${ZNT_QT_TEST_EMULATOR} ${ZNT_QT_TEST_PROGRAM})
  set_tests_properties(${ZNT_QT_TEST_NAME} PROPERTIES
    ENVIRONMENT "${ZNT_QT_TEST_ENVIRONMENT}" TIMEOUT ${ZNT_QT_TEST_TIMEOUT}
    SKIP_REGULAR_EXPRESSION "${skip_expression}")
  return()
endif()
foreach(function IN LISTS functions)
  string(REPLACE "()" "" function "${function}")
  set(name ${ZNT_QT_TEST_NAME}.${function})
  add_test(${name} ${ZNT_QT_TEST_EMULATOR} ${ZNT_QT_TEST_PROGRAM} ${function})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "${ZNT_QT_TEST_ENVIRONMENT}" TIMEOUT ${ZNT_QT_TEST_TIMEOUT}
    SKIP_REGULAR_EXPRESSION "${skip_expression}" RESOURCE_LOCK ${ZNT_QT_TEST_NAME})
endforeach()
