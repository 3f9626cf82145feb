# The Windows build: the DLL itself, and the end-to-end tests that load it under Wine.

# The product, mirel-durvik.dll, is made by mirel_add_mod in the top-level file. A second mod,
# for the tests of several mods in one game:
mirel_add_mod(mirel-wave SOURCES ${CMAKE_SOURCE_DIR}/tests/mods/wave/mod.cpp)
# A mod that runs timers, for the end-to-end tests of timers and profiling.
mirel_add_mod(mirel-ticker SOURCES ${CMAKE_SOURCE_DIR}/tests/mods/ticker/mod.cpp)
# One that keeps a count in its store, for the store's tests.
mirel_add_mod(mirel-keeper SOURCES ${CMAKE_SOURCE_DIR}/tests/mods/keeper/mod.cpp)
# One with a hotkey, for key presses through the game's key table.
mirel_add_mod(mirel-keys SOURCES ${CMAKE_SOURCE_DIR}/tests/mods/keys/mod.cpp)
# One that reports the controller buttons it sees, for controllers through the stand-ins.
mirel_add_mod(mirel-pads SOURCES ${CMAKE_SOURCE_DIR}/tests/mods/pads/mod.cpp)
# One that probes and teleports, for the world operations against the stand-in game's exports.
mirel_add_mod(mirel-world SOURCES ${CMAKE_SOURCE_DIR}/tests/mods/world/mod.cpp)
# One that places images, for the image overlay through the stand-in movie store.
mirel_add_mod(mirel-images SOURCES ${CMAKE_SOURCE_DIR}/tests/mods/images/mod.cpp)
# One with a menu, for menus opened and driven through the game's key table.
mirel_add_mod(mirel-menus SOURCES ${CMAKE_SOURCE_DIR}/tests/mods/menus/mod.cpp)
# One written with the standard library's containers, strings and algorithms.
mirel_add_mod(mirel-stdlib SOURCES ${CMAKE_SOURCE_DIR}/tests/mods/stdlib/mod.cpp)
# The README's example mod, played by a scenario.
mirel_add_mod(mirel-tour SOURCES ${CMAKE_SOURCE_DIR}/tests/mods/tour/mod.cpp)
set(CMAKE_CXX_STANDARD_LIBRARIES "")

# A stand-in xinput1_4.dll whose pads the end-to-end tests set; it sits beside the test
# program, which loads it by its full path.
add_library(xinput1_4 SHARED sim/windows/xinput1_4.cpp)
set_target_properties(xinput1_4 PROPERTIES PREFIX "" OUTPUT_NAME xinput1_4)
target_compile_options(xinput1_4 PRIVATE ${MIREL_WARNINGS})
target_include_directories(xinput1_4 PRIVATE ${CMAKE_SOURCE_DIR}/sim)
target_link_options(xinput1_4 PRIVATE -static)
target_link_libraries(xinput1_4 PRIVATE kernel32)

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
                 mirel-world mirel-images mirel-menus mirel-stdlib xinput1_4 stand-in-other-program)

find_program(WINE NAMES wine wine64 REQUIRED)
# The tests of which window is in front need real windows, so Wine needs a display: a virtual
# X server of its own for each run (-a: the first free display number).
find_program(XVFB_RUN NAMES xvfb-run REQUIRED)
# xinput1_4=n: the stand-in beside the test program rather than Wine's own (\; keeps the
# override list's separator inside the one variable).
set(WINE_TEST_ENV
  "WINEDEBUG=-all;WINEDLLOVERRIDES=mscoree,mshtml=\;xinput1_4=n;WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix")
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
  add_dependencies(mirel_rt_win_tests xinput1_4)
  add_test(NAME wine_rt COMMAND ${WINE} $<TARGET_FILE:mirel_rt_win_tests> --gtest_brief=1
           WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  # It makes no window, so it needs no display.
  set_tests_properties(wine_rt PROPERTIES ENVIRONMENT "${WINE_TEST_ENV};DISPLAY=")
endif()

add_executable(mirel-sim sim/cli/mirel_sim.cpp sim/cli/play_win64.cpp)
target_link_libraries(mirel-sim PRIVATE mirel_sim)
target_compile_options(mirel-sim PRIVATE ${MIREL_WARNINGS})
target_link_options(mirel-sim PRIVATE -static)
add_dependencies(mirel-sim mirel-durvik mirel-pads mirel-tour)

# The demo scenario and the failing ones on the real DLL, under Wine.
include(${CMAKE_SOURCE_DIR}/tests/scenarios/scenarios.cmake)
mirel_scenario_tests(wine ${WINE})
# Buttons named in a scenario, as the mod that reports its controller input sees them.
add_test(NAME wine_scenario_pads
         COMMAND ${WINE} $<TARGET_FILE:mirel-sim> --quiet --dll mirel-pads.dll --script
                 ${CMAKE_SOURCE_DIR}/tests/scenarios/pads.txt
         WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
foreach(name demo failed_expectation parse_error pads help_box ${mirel_durvik_scenarios})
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
# The README's example mod, played under Wine from its scenario.
add_test(NAME wine_scenario_tour
         COMMAND ${WINE} $<TARGET_FILE:mirel-sim> --quiet --dll mirel-tour.dll --script
                 ${CMAKE_SOURCE_DIR}/tests/scenarios/tour.txt
         WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
set_tests_properties(wine_scenario_tour PROPERTIES ENVIRONMENT
  "WINEDEBUG=-all;WINEDLLOVERRIDES=mscoree,mshtml=;WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix;DISPLAY=")
