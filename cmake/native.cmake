# The native build: the module's code on Linux with the host services as ms_abi callbacks.

# The fuzz build holds only the libFuzzer targets. Every object already carries coverage
# and the sanitizers (the top-level file adds them to all code in this build).
if(MIREL_FUZZ)
  file(GLOB FUZZ_SOURCES CONFIGURE_DEPENDS fuzz/*.cpp)
  foreach(source ${FUZZ_SOURCES})
    get_filename_component(name ${source} NAME_WE)
    add_executable(${name} ${source})
    target_link_libraries(${name} PRIVATE mirel_module mirel_sim)
    target_compile_options(${name} PRIVATE ${MIREL_WARNINGS})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  endforeach()
  return()
endif()

find_package(GTest REQUIRED)

file(GLOB NATIVE_TEST_SOURCES CONFIGURE_DEPENDS tests/native/*.cpp)
add_executable(mirel_tests ${NATIVE_TEST_SOURCES})
target_link_libraries(mirel_tests PRIVATE mirel_module mirel_sim GTest::gtest GTest::gtest_main
                      pthread)
target_compile_options(mirel_tests PRIVATE ${MIREL_WARNINGS})
# For the test that keeps the README's examples the same as the code it runs.
target_compile_definitions(mirel_tests PRIVATE MIREL_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
add_test(NAME native_unit COMMAND mirel_tests --gtest_brief=1)

# The built DLL's shape: exports, imports, relocations, alignment, first bytes.
file(GLOB SHAPE_TEST_SOURCES CONFIGURE_DEPENDS tests/shape/*.cpp)
add_executable(dll_shape_test ${SHAPE_TEST_SOURCES})
target_link_libraries(dll_shape_test PRIVATE mirel_sim GTest::gtest GTest::gtest_main)
target_compile_options(dll_shape_test PRIVATE ${MIREL_WARNINGS})
# Registered in every native build: one that was not told where the DLL is fails the test
# instead of passing without having looked at it.
if(SHAPE_TEST_SOURCES)
  if(NOT MIREL_DLL_PATH AND NOT MIREL_TSAN AND NOT MIREL_BENCH)
    message(WARNING "MIREL_DLL_PATH is not set: the dll_shape test has no DLL and fails")
  endif()
  add_test(NAME dll_shape COMMAND dll_shape_test)
  set_tests_properties(dll_shape PROPERTIES ENVIRONMENT "MIREL_DLL=${MIREL_DLL_PATH}")
  # The test mod written with the standard library, built beside it: operator new and the
  # library's helpers must bring no import, export and static constructor with them.
  if(MIREL_DLL_PATH)
    get_filename_component(MIREL_DLL_DIR ${MIREL_DLL_PATH} DIRECTORY)
    add_test(NAME dll_shape_stdlib COMMAND dll_shape_test)
    set_tests_properties(dll_shape_stdlib PROPERTIES ENVIRONMENT
                         "MIREL_DLL=${MIREL_DLL_DIR}/mirel-stdlib.dll")
  endif()
endif()

if(MIREL_BENCH)
  find_package(benchmark REQUIRED)
  file(GLOB BENCH_SOURCES CONFIGURE_DEPENDS bench/*.cpp)
  # The fake process's window, keyboard and controller functions count what an idle tick asks
  # Windows.
  add_executable(mirel_bench ${BENCH_SOURCES} tests/native/fake_process.cpp
                 tests/native/fake_windows.cpp tests/native/fake_xinput.cpp
                 tests/native/fake_bus_memory.cpp)
  target_include_directories(mirel_bench PRIVATE tests/native)
  target_link_libraries(mirel_bench PRIVATE mirel_module mirel_sim benchmark::benchmark pthread)
  target_compile_options(mirel_bench PRIVATE ${MIREL_WARNINGS})
  # Every benchmark once, as briefly as it runs and on small inputs: one that crashes, reads
  # freed memory or fails its own check of what it measures fails the tests.
  add_test(NAME bench_whole_run COMMAND mirel_bench --small_inputs --benchmark_min_time=0.001)
  set_tests_properties(bench_whole_run PROPERTIES FAIL_REGULAR_EXPRESSION "ERROR OCCURRED")
endif()


# The test mods, each with its own mirel-sim to play it (mirel-menus-sim --play).
include(${CMAKE_SOURCE_DIR}/tests/mods/mods.cmake)

include(${CMAKE_SOURCE_DIR}/tests/scenarios/scenarios.cmake)
mirel_scenario_tests(native)
# The scenarios of test mods, each mod linked into its own program.
foreach(name pads images tour events world hints speaker)
  add_test(NAME native_scenario_${name}
           COMMAND mirel-${name}-sim --quiet --script ${CMAKE_SOURCE_DIR}/tests/scenarios/${name}.txt
           WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
endforeach()
# The scene of the README's picture of lines the renderer placed (make speech-renderer-picture).
add_test(NAME native_scenario_speech_renderer
         COMMAND mirel-speaker-sim --quiet --script ${CMAKE_SOURCE_DIR}/scenarios/speech_renderer.txt
         WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
# The speaker alone draws its own lines: a wall between, a line behind the camera.
add_test(NAME native_scenario_speech_drawing
         COMMAND mirel-speaker-sim --quiet --script ${CMAKE_SOURCE_DIR}/tests/scenarios/speech_drawing.txt
         WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
