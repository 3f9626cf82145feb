# What the standard library's headers ask of a mod's image (operator new, the throw helpers),
# as an archive: the linker takes a member only for a mod whose code names it.
if(MIREL_WIN64)
  file(GLOB MIREL_STD_SUPPORT_SOURCES CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/mirel/src/std_support/*.cpp)
  add_library(mirel_std_support STATIC ${MIREL_STD_SUPPORT_SOURCES})
  target_include_directories(mirel_std_support PRIVATE ${CMAKE_SOURCE_DIR}/mirel-rt/include
                             ${CMAKE_SOURCE_DIR}/mirel-rt/src
                             ${CMAKE_SOURCE_DIR}/mirel/include ${CMAKE_SOURCE_DIR}/mirel/src)
  target_compile_options(mirel_std_support PRIVATE ${MIREL_MODULE_FLAGS})
endif()

# mirel_add_mod(<name> SOURCES <files>... [SIM <program>]) builds a mod on the mirel runtime:
#   - on the Windows build, <name>.dll: the importless module with the runtime's exports;
#   - on every build, <name>_linked: an interface library carrying the whole module's objects
#     and headers, for test programs, benchmarks and fuzz targets that link it directly;
#   - on the native build, <name>-sim (or <program>): mirel-sim with the mod linked in, which
#     runs its scenarios and plays it in the terminal (--play).
# A mod's sources include "mirel/mod.h" and define `mirel::linked_mod`. They see the public
# headers only (mirel/include and the vocabulary of mirel-rt/include): the framework's own
# headers under mirel/src and mirel-rt/src are not on their path, so that what a mod uses is
# what the framework promises to keep.
function(mirel_add_mod name)
  cmake_parse_arguments(MOD "" "SIM" "SOURCES" ${ARGN})
  add_library(${name}_code OBJECT ${MOD_SOURCES})
  target_include_directories(${name}_code PRIVATE ${CMAKE_SOURCE_DIR}/mirel/include
                             ${CMAKE_SOURCE_DIR}/mirel-rt/include)
  # Built before the mod, for the generated sources the runtime's objects need.
  add_dependencies(${name}_code mirel_framework)
  target_compile_options(${name}_code PRIVATE ${MIREL_MODULE_FLAGS})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC 12 reports an overlap inside the library's own std::string code (`"" + to_string(n)`
    # at -O3) that cannot happen; with warnings as errors, ordinary string code would not build.
    target_compile_options(${name}_code PRIVATE -Wno-restrict)
  endif()
  if(MIREL_WIN64)
    # A throw or a typeid in a mod gets a line that says why it is refused.
    set_target_properties(${name}_code PROPERTIES CXX_COMPILER_LAUNCHER
                          ${CMAKE_SOURCE_DIR}/cmake/mirel_mod_compile.sh)
  endif()

  add_library(${name}_linked INTERFACE)
  target_sources(${name}_linked INTERFACE $<TARGET_OBJECTS:mirel_rt>
                 $<TARGET_OBJECTS:mirel_framework> $<TARGET_OBJECTS:${name}_code>)
  target_include_directories(${name}_linked INTERFACE ${CMAKE_SOURCE_DIR}/mirel-rt/include
                             ${CMAKE_SOURCE_DIR}/mirel-rt/src
                             ${CMAKE_SOURCE_DIR}/mirel/include ${CMAKE_SOURCE_DIR}/mirel/src)

  if(NOT MIREL_WIN64 AND NOT MIREL_FUZZ)
    if(NOT MOD_SIM)
      set(MOD_SIM ${name}-sim)
    endif()
    add_executable(${MOD_SIM} ${CMAKE_SOURCE_DIR}/sim/cli/mirel_sim.cpp
                   ${CMAKE_SOURCE_DIR}/sim/cli/play_native.cpp)
    target_link_libraries(${MOD_SIM} PRIVATE ${name}_linked mirel_sim pthread)
    target_compile_options(${MOD_SIM} PRIVATE ${MIREL_WARNINGS})
  endif()

  if(MIREL_WIN64)
    # No C runtime, no import, exports exactly those of the .def file; the linker script
    # drops the import section and refuses static constructors. No symbol table either (-s):
    # no loader reads it, and it was an eighth of the file.
    add_library(${name} SHARED $<TARGET_OBJECTS:mirel_rt> $<TARGET_OBJECTS:mirel_framework>
                $<TARGET_OBJECTS:${name}_code> ${CMAKE_SOURCE_DIR}/mirel-rt/src/win32/forward_stubs.cpp
                ${CMAKE_SOURCE_DIR}/mirel-rt/src/win32/dll_entry.cpp
                ${CMAKE_SOURCE_DIR}/cmake/mirel-mod.def)
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/mirel-rt/include
                               ${CMAKE_SOURCE_DIR}/mirel-rt/src)
    target_compile_options(${name} PRIVATE ${MIREL_MODULE_FLAGS})
    set_target_properties(${name} PROPERTIES PREFIX "" OUTPUT_NAME ${name})
    target_link_options(${name} PRIVATE -nostdlib -nostartfiles -static-libgcc
                        -Wl,--exclude-all-symbols -Wl,--dynamicbase -Wl,--high-entropy-va
                        -Wl,--no-insert-timestamp -s -Wl,-T,${CMAKE_SOURCE_DIR}/cmake/mirel-mod.ld)
    target_link_libraries(${name} PRIVATE mirel_std_support gcc)
    # A mod using what its image lacks (iostreams, threads, the C runtime) gets one message
    # naming it, not the linker's page of undefined references.
    set_target_properties(${name} PROPERTIES CXX_LINKER_LAUNCHER
      "${CMAKE_SOURCE_DIR}/cmake/mirel_mod_link.sh;${name};${CMAKE_CURRENT_BINARY_DIR}/${name}.link.txt")
  endif()
endfunction()
