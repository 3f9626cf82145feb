# The Windows build: the DLL itself, and the end-to-end tests that load it under Wine.

# The product. No C runtime, no import, exports exactly those of the .def file.
add_library(mirel-durvik SHARED $<TARGET_OBJECTS:mirel_rt> $<TARGET_OBJECTS:mirel_fw>
            $<TARGET_OBJECTS:durvik> mirel-rt/src/win32/forward_stubs.cpp
            mirel-rt/src/win32/dll_entry.cpp
            ${CMAKE_SOURCE_DIR}/cmake/mirel-durvik.def)
target_include_directories(mirel-durvik PRIVATE mirel-rt/src)
target_compile_options(mirel-durvik PRIVATE ${MIREL_MODULE_FLAGS})
set_target_properties(mirel-durvik PROPERTIES PREFIX "" OUTPUT_NAME mirel-durvik)
target_link_options(mirel-durvik PRIVATE -nostdlib -nostartfiles -static-libgcc
                    -Wl,--exclude-all-symbols -Wl,--dynamicbase -Wl,--high-entropy-va
                    -Wl,--no-insert-timestamp -Wl,-T,${CMAKE_SOURCE_DIR}/cmake/mirel-durvik.ld)
target_link_libraries(mirel-durvik PRIVATE gcc)
set(CMAKE_CXX_STANDARD_LIBRARIES "")

# GoogleTest from Debian's sources, built with the cross compiler.
set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

file(GLOB E2E_SOURCES CONFIGURE_DEPENDS tests/win64/*.cpp)
add_executable(mirel_e2e ${E2E_SOURCES})
target_link_libraries(mirel_e2e PRIVATE mirel_sim gtest gtest_main)
target_compile_options(mirel_e2e PRIVATE ${MIREL_WARNINGS})
target_link_options(mirel_e2e PRIVATE -static)
add_dependencies(mirel_e2e mirel-durvik)

find_program(WINE NAMES wine wine64 REQUIRED)
add_test(NAME wine_e2e COMMAND ${WINE} $<TARGET_FILE:mirel_e2e> --gtest_brief=1
         WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
set_tests_properties(wine_e2e PROPERTIES ENVIRONMENT
  "WINEDEBUG=-all;WINEDLLOVERRIDES=mscoree,mshtml=;WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix;DISPLAY=")

# The module's code linked straight into a Windows test program, for what needs
# real Windows structures behind it (the loaded-module list, export forwarders).
file(GLOB RT_WIN_TEST_SOURCES CONFIGURE_DEPENDS tests/win64-rt/*.cpp)
if(RT_WIN_TEST_SOURCES)
  add_executable(mirel_rt_win_tests ${RT_WIN_TEST_SOURCES} $<TARGET_OBJECTS:mirel_rt>
                 $<TARGET_OBJECTS:mirel_fw> $<TARGET_OBJECTS:durvik>)
  target_include_directories(mirel_rt_win_tests PRIVATE mirel-rt/src mirel/src src)
  target_link_libraries(mirel_rt_win_tests PRIVATE mirel_sim gtest gtest_main)
  target_compile_options(mirel_rt_win_tests PRIVATE ${MIREL_WARNINGS})
  target_link_options(mirel_rt_win_tests PRIVATE -static)
  add_test(NAME wine_rt COMMAND ${WINE} $<TARGET_FILE:mirel_rt_win_tests> --gtest_brief=1
           WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  set_tests_properties(wine_rt PROPERTIES ENVIRONMENT
    "WINEDEBUG=-all;WINEDLLOVERRIDES=mscoree,mshtml=;WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix;DISPLAY=")
endif()

add_executable(mirel-sim sim/cli/mirel_sim.cpp)
target_link_libraries(mirel-sim PRIVATE mirel_sim)
target_compile_options(mirel-sim PRIVATE ${MIREL_WARNINGS})
target_link_options(mirel-sim PRIVATE -static)
add_dependencies(mirel-sim mirel-durvik)
