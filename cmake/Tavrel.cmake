# Helpers shared by every library and test target.

if(TAVREL_SANITIZE)
  add_compile_options(-fsanitize=${TAVREL_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=${TAVREL_SANITIZE})
endif()

# Warnings apply to our own targets only, not to third-party headers.
function(tavrel_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# tavrel_library(<name> [PUBLIC_DEPS ...] [PRIVATE_DEPS ...] [EXCLUDE ...])
# Builds src/<name> into the static library tavrel_<name> from every source under it but the files
# EXCLUDE names (relative to the folder; a program's own sources).
# Headers are included as "<name>/<folder>/<Class>.h" relative to src/.
function(tavrel_library name)
  cmake_parse_arguments(ARG "" "" "PUBLIC_DEPS;PRIVATE_DEPS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  foreach(excluded IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM sources "${CMAKE_CURRENT_SOURCE_DIR}/${excluded}")
  endforeach()
  add_library(tavrel_${name} STATIC ${sources})
  add_library(tavrel::${name} ALIAS tavrel_${name})
  target_include_directories(tavrel_${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(tavrel_${name} PUBLIC ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  tavrel_warnings(tavrel_${name})
endfunction()

# tavrel_resources(<target>)
# Copies the resource folders resources/xml and resources/images beside the target's executable, where
# the application looks for them, and again whenever a resource file changes. Call it in the folder
# that defines the target.
function(tavrel_resources target)
  set(source "${PROJECT_SOURCE_DIR}/resources")
  file(GLOB_RECURSE files CONFIGURE_DEPENDS "${source}/xml/*" "${source}/images/*")
  get_target_property(dir ${target} RUNTIME_OUTPUT_DIRECTORY)
  if(NOT dir)
    set(dir "${CMAKE_CURRENT_BINARY_DIR}")
  endif()
  set(stamp "${CMAKE_CURRENT_BINARY_DIR}/${target}_resources.stamp")
  add_custom_command(OUTPUT "${stamp}"
    COMMAND "${CMAKE_COMMAND}" "-DSOURCE=${source}" "-DDESTINATION=${dir}" "-DSTAMP=${stamp}"
            -P "${PROJECT_SOURCE_DIR}/cmake/CopyResources.cmake"
    DEPENDS ${files} "${PROJECT_SOURCE_DIR}/cmake/CopyResources.cmake"
    COMMENT "Copying the resources beside ${target}"
    VERBATIM)
  add_custom_target(${target}_resources DEPENDS "${stamp}")
  add_dependencies(${target} ${target}_resources)
endfunction()

# How CTest runs a test program: each test case in a process of its own (the default; `ctest -R`
# picks single cases), or each suite's cases in one process, which saves a process, an application
# start and its fixtures per case (test.sh's full runs).
set(TAVREL_TEST_FILES "" CACHE STRING "Test files (relative to tests/) to compile alone into their programs; empty: all")
option(TAVREL_TEST_PER_SUITE "One CTest test per GoogleTest suite instead of per test case" OFF)

# tavrel_test(<library> [SOURCES ...] [DEPS ...] [FIXTURES_REQUIRED <name>] [RESOURCE_LOCK <name>])
# One GoogleTest executable per library, labelled with the library's name. Without SOURCES it takes
# every .cpp under tests/<library>/. FIXTURES_REQUIRED names a CTest fixture (e.g. generated media)
# that every test of the executable needs; RESOURCE_LOCK a shared resource (e.g. the sound server)
# that its tests use one at a time.
function(tavrel_test lib)
  cmake_parse_arguments(ARG "" "FIXTURES_REQUIRED;RESOURCE_LOCK" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_SOURCES)
    file(GLOB_RECURSE ARG_SOURCES CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  endif()
  # A build that runs a few suites of a program (the sanitizer passes) compiles only the files that
  # hold them: TAVREL_TEST_FILES lists those (relative to tests/). A program none of whose files are
  # listed keeps all of them, and helpers (files whose name does not end in Test.cpp) always stay.
  if(TAVREL_TEST_FILES)
    set(kept)
    set(picked FALSE)
    foreach(source IN LISTS ARG_SOURCES)
      get_filename_component(path "${source}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
      file(RELATIVE_PATH relative "${PROJECT_SOURCE_DIR}/tests" "${path}")
      if(relative IN_LIST TAVREL_TEST_FILES)
        set(picked TRUE)
        list(APPEND kept "${source}")
      elseif(NOT path MATCHES "Test\\.cpp$")
        list(APPEND kept "${source}")
      endif()
    endforeach()
    if(picked)
      set(ARG_SOURCES ${kept})
    endif()
  endif()
  set(exe tavrel_${lib}_tests)
  add_executable(${exe} ${ARG_SOURCES})
  # The tests' own code compiles at -O1 in optimised builds: the libraries under test keep the build's
  # level, and the test programs, mostly GoogleTest's expansions, compile in a quarter less time.
  target_compile_options(${exe} PRIVATE $<$<CONFIG:RelWithDebInfo,Release>:-O1>)
  target_link_libraries(${exe} PRIVATE tavrel::${lib} ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_include_directories(${exe} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
  tavrel_warnings(${exe})
  tavrel_resources(${exe})
  set(extra)
  if(ARG_FIXTURES_REQUIRED)
    list(APPEND extra FIXTURES_REQUIRED ${ARG_FIXTURES_REQUIRED})
  endif()
  if(ARG_RESOURCE_LOCK)
    list(APPEND extra RESOURCE_LOCK ${ARG_RESOURCE_LOCK})
  endif()
  if(TAVREL_TEST_PER_SUITE)
    # One CTest test per suite (see TAVREL_TEST_PER_SUITE), listed after each build of the program.
    set(base "${CMAKE_CURRENT_BINARY_DIR}/${exe}")
    list(JOIN extra " " extra_text)
    file(WRITE "${base}_properties.txt" "LABELS ${lib} ${extra_text} ENVIRONMENT QT_QPA_PLATFORM=offscreen")
    add_custom_command(TARGET ${exe} POST_BUILD
      COMMAND "${CMAKE_COMMAND}" "-DPROGRAM=$<TARGET_FILE:${exe}>" "-DOUTPUT=${base}_suites.cmake"
              "-DWORKING_DIRECTORY=${CMAKE_CURRENT_BINARY_DIR}" "-DPROPERTIES=${base}_properties.txt"
              -P "${PROJECT_SOURCE_DIR}/cmake/AddTestSuites.cmake"
      BYPRODUCTS "${base}_suites.cmake"
      VERBATIM)
    file(WRITE "${base}_include.cmake"
         "if(EXISTS [==[${base}_suites.cmake]==])\n"
         "  include([==[${base}_suites.cmake]==])\n"
         "else()\n"
         "  add_test(${exe}_NOT_BUILT ${exe}_NOT_BUILT)\n"
         "endif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${base}_include.cmake")
  else()
    gtest_discover_tests(${exe}
      DISCOVERY_TIMEOUT 60
      PROPERTIES LABELS ${lib} ${extra}
                 ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
  endif()
  # Paths reach the tests compiled in: discovered tests take one environment entry only, and a test
  # binary run by hand finds them too. TAVREL_FIXTURE_DIR in the environment still overrides.
  target_compile_definitions(${exe} PRIVATE
    TAVREL_SOURCE_DIR="${PROJECT_SOURCE_DIR}" TAVREL_DEFAULT_FIXTURE_DIR="${PROJECT_BINARY_DIR}/fixtures")
endfunction()
