# The Windows build: the DLL itself, and the end-to-end tests that load it under Wine.

# The product, mirel-durvik.dll, is made by mirel_add_mod in the top-level file; the test mods
# beside it:
include(${CMAKE_SOURCE_DIR}/tests/mods/mods.cmake)
set(CMAKE_CXX_STANDARD_LIBRARIES "")

# A stand-in xinput1_4.dll whose pads the end-to-end tests set; it sits beside the test
# program, which loads it by its full path.
add_library(xinput1_4 SHARED sim/windows/xinput1_4.cpp)
set_target_properties(xinput1_4 PROPERTIES PREFIX "" OUTPUT_NAME xinput1_4)
target_compile_options(xinput1_4 PRIVATE ${MIREL_WARNINGS})
target_include_directories(xinput1_4 PRIVATE ${CMAKE_SOURCE_DIR}/sim)
target_link_options(xinput1_4 PRIVATE -static)
target_link_libraries(xinput1_4 PRIVATE kernel32)

# A stand-in gameinput.dll whose gamepad the end-to-end tests set: GameInputCreate at ordinal 1,
# which the stand-in game image imports.
add_library(gameinput SHARED sim/windows/gameinput.cpp sim/windows/game_input_pads.cpp
                             sim/windows/gameinput.def)
set_target_properties(gameinput PROPERTIES PREFIX "" OUTPUT_NAME gameinput)
target_compile_options(gameinput PRIVATE ${MIREL_WARNINGS})
target_include_directories(gameinput PRIVATE ${CMAKE_SOURCE_DIR}/sim)
target_link_options(gameinput PRIVATE -static)
target_link_libraries(gameinput PRIVATE kernel32)

# Another program with a window, for the tests of the game's window not in front.
add_executable(stand-in-other-program sim/windows/other_program.cpp)
target_compile_options(stand-in-other-program PRIVATE ${MIREL_WARNINGS})
target_link_options(stand-in-other-program PRIVATE -static -mwindows)
target_link_libraries(stand-in-other-program PRIVATE user32 shell32 kernel32)

# GoogleTest from Debian's sources, built with the cross compiler.
set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

file(GLOB E2E_SOURCES CONFIGURE_DEPENDS tests/win64/*.cpp)
add_executable(mirel_e2e ${E2E_SOURCES})
target_link_libraries(mirel_e2e PRIVATE mirel_sim gtest gtest_main)
target_compile_options(mirel_e2e PRIVATE ${MIREL_WARNINGS})
target_link_options(mirel_e2e PRIVATE -static)
add_dependencies(mirel_e2e mirel-durvik mirel-wave mirel-ticker mirel-keeper mirel-keys mirel-pads
                 mirel-world mirel-events mirel-images mirel-menus mirel-stdlib mirel-tour xinput1_4 gameinput
                 stand-in-other-program)

find_program(WINE NAMES wine wine64 REQUIRED)
# The tests of which window is in front need real windows, so Wine needs a display: a virtual
# X server of its own for each run (-a: the first free display number).
find_program(XVFB_RUN NAMES xvfb-run REQUIRED)
# xinput1_4=n: the stand-in beside the test program rather than Wine's own (\; keeps the
# override list's separator inside the one variable).
set(WINE_TEST_ENV
  "WINEDEBUG=-all;WINEDLLOVERRIDES=mscoree,mshtml=\;xinput1_4=n\;gameinput=n;WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix")
add_test(NAME wine_e2e
         COMMAND ${XVFB_RUN} -a ${CMAKE_SOURCE_DIR}/cmake/wine_on_virtual_display.sh ${WINE}
                 $<TARGET_FILE:mirel_e2e> --gtest_brief=1
         WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
set_tests_properties(wine_e2e PROPERTIES ENVIRONMENT "${WINE_TEST_ENV}")

# The module's code linked straight into a Windows test program, for what needs
# real Windows structures behind it (the loaded-module list, export forwarders).
file(GLOB RT_WIN_TEST_SOURCES CONFIGURE_DEPENDS tests/win64-rt/*.cpp)
if(RT_WIN_TEST_SOURCES)
  add_executable(mirel_rt_win_tests ${RT_WIN_TEST_SOURCES})
  target_link_libraries(mirel_rt_win_tests PRIVATE mirel_module mirel_sim gtest gtest_main)
  target_compile_options(mirel_rt_win_tests PRIVATE ${MIREL_WARNINGS})
  target_link_options(mirel_rt_win_tests PRIVATE -static)
  add_dependencies(mirel_rt_win_tests xinput1_4 gameinput)
  add_test(NAME wine_rt COMMAND ${WINE} $<TARGET_FILE:mirel_rt_win_tests> --gtest_brief=1
           WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  # It makes no window, so it needs no display.
  set_tests_properties(wine_rt PROPERTIES ENVIRONMENT "${WINE_TEST_ENV};DISPLAY=")
endif()

add_executable(mirel-sim sim/cli/mirel_sim.cpp sim/cli/play_win64.cpp)
target_link_libraries(mirel-sim PRIVATE mirel_sim)
target_compile_options(mirel-sim PRIVATE ${MIREL_WARNINGS})
target_link_options(mirel-sim PRIVATE -static)
add_dependencies(mirel-sim mirel-durvik mirel-pads mirel-images mirel-wave mirel-tour mirel-events
                 mirel-ticker)

# The demo scenario and the failing ones on the real DLL, under Wine.
include(${CMAKE_SOURCE_DIR}/tests/scenarios/scenarios.cmake)
mirel_scenario_tests(wine ${WINE})
# Buttons named in a scenario, as the mod that reports its controller input sees them; images
# and a restart, on the mod that places them.
foreach(name pads images tour events world hints)
  add_test(NAME wine_scenario_${name}
           COMMAND ${WINE} $<TARGET_FILE:mirel-sim> --quiet --dll mirel-${name}.dll --script
                   ${CMAKE_SOURCE_DIR}/tests/scenarios/${name}.txt
           WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
endforeach()
# Two mods in one game, each with its own log: mapped by hand, and by the Windows loader.
add_test(NAME wine_scenario_two_mods
         COMMAND ${WINE} $<TARGET_FILE:mirel-sim> --quiet --dll mirel-durvik.dll --dll mirel-wave.dll
                 --script ${CMAKE_SOURCE_DIR}/tests/scenarios/two_mods.txt
         WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
add_test(NAME wine_scenario_two_mods_load_library
         COMMAND ${WINE} $<TARGET_FILE:mirel-sim> --quiet --load-library --dll mirel-durvik.dll
                 --dll mirel-wave.dll --script ${CMAKE_SOURCE_DIR}/tests/scenarios/two_mods.txt
         WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
# Three mods on the bus: exports, events, calls, a queued action and leaving at unload.
add_test(NAME wine_scenario_bus_three_mods
         COMMAND ${WINE} $<TARGET_FILE:mirel-sim> --quiet --dll mirel-durvik.dll --dll mirel-wave.dll
                 --dll mirel-ticker.dll
                 --script ${CMAKE_SOURCE_DIR}/tests/scenarios/bus_three_mods.txt
         WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
foreach(name demo failed_expectation parse_error pads images two_mods two_mods_load_library
        bus_three_mods
        help_box ${mirel_durvik_scenarios})
  set_tests_properties(wine_scenario_${name} PROPERTIES ENVIRONMENT
    "WINEDEBUG=-all;WINEDLLOVERRIDES=mscoree,mshtml=;WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix;DISPLAY=")
endforeach()

# Mods that use what a mod's DLL doesn't have, or include a header of the framework's own,
# built only by the test that expects each build to fail with one message naming what the mod
# used.
foreach(broken iostream thread global_string map printf throw typeid runtime_header
        framework_header)
  mirel_add_mod(mirel-broken-${broken} SOURCES ${CMAKE_SOURCE_DIR}/tests/mods/broken/${broken}.cpp)
  set_target_properties(mirel-broken-${broken} mirel-broken-${broken}_code PROPERTIES
                        EXCLUDE_FROM_ALL ON)
endforeach()
add_test(NAME mod_build_messages
         COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR}
                 -P ${CMAKE_SOURCE_DIR}/tests/mods/broken/check_messages.cmake)
# It builds in this build tree: not beside another build.
set_tests_properties(mod_build_messages PROPERTIES RESOURCE_LOCK build_tree)
