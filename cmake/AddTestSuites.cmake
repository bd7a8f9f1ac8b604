# Run after a test program is built (cmake -P): lists its GoogleTest suites and writes one CTest test
# per suite into OUTPUT, which runs that suite's tests in one process of the program.
#   -DPROGRAM=<test program> -DOUTPUT=<file> -DWORKING_DIRECTORY=<folder> -DPROPERTIES=<file>
# PROPERTIES names a file that holds the set_tests_properties arguments after PROPERTIES, as CMake
# code, for every test of the program (its label, fixtures, locks, environment).
execute_process(COMMAND "${PROGRAM}" --gtest_list_tests
                WORKING_DIRECTORY "${WORKING_DIRECTORY}"
                TIMEOUT 60
                OUTPUT_VARIABLE listing
                ERROR_VARIABLE errors
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --gtest_list_tests failed (${result}):\n${listing}\n${errors}")
endif()
file(READ "${PROPERTIES}" properties)
string(REPLACE "\n" ";" lines "${listing}")
set(script "")
foreach(line IN LISTS lines)
  # A suite line starts in the first column and ends with a dot, before any "# TypeParam" comment;
  # its tests follow indented.
  if(line MATCHES "^([^ #][^ ]*)\\.( .*)?$")
    set(suite "${CMAKE_MATCH_1}")
    string(APPEND script
      "add_test([==[${suite}]==] [==[${PROGRAM}]==] [==[--gtest_filter=${suite}.*]==])\n"
      "set_tests_properties([==[${suite}]==] PROPERTIES WORKING_DIRECTORY [==[${WORKING_DIRECTORY}]==] ${properties})\n")
  endif()
endforeach()
file(WRITE "${OUTPUT}" "${script}")
