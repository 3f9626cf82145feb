# Builds each broken mod and expects the build to fail with the one message that names what
# the mod used, and without the linker's list of undefined references.
#   cmake -DBUILD_DIR=<the Windows build> -P check_messages.cmake
set(cases
  "iostream|  - iostreams and string or file streams (std::cout, std::ostringstream, std::ofstream)"
  "thread|  - threads and locks (std::thread, std::mutex, std::async)"
  "global_string|  - a global or static object that needs code at start or exit"
  "map|  - a compiled part of the standard library (std::map and std::set"
  "printf|  - a function of the C runtime or of Windows (printf, malloc, fopen, ...)"
  "throw|mirel: a mod is built without exceptions: return an Error from the handler or hook"
  "typeid|mirel: a mod is built without RTTI (typeid, dynamic_cast)"
  "runtime_header|engine/entity.h: No such file or directory"
  "framework_header|storage/store.h: No such file or directory")
set(failures "")
foreach(case IN LISTS cases)
  string(FIND "${case}" "|" bar)
  string(SUBSTRING "${case}" 0 ${bar} name)
  math(EXPR after "${bar} + 1")
  string(SUBSTRING "${case}" ${after} -1 expected)
  execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target mirel-broken-${name}
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  string(FIND "${output}" "${expected}" found)
  string(FIND "${output}" "undefined reference" page)
  if(status EQUAL 0)
    string(APPEND failures "mirel-broken-${name}: the build succeeded\n")
  elseif(found EQUAL -1)
    string(APPEND failures "mirel-broken-${name}: no \"${expected}\" in:\n${output}\n")
  elseif(NOT page EQUAL -1)
    string(APPEND failures "mirel-broken-${name}: the linker's own errors shown:\n${output}\n")
  else()
    message(STATUS "mirel-broken-${name}: failed as expected")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
