# Turns every file under a resources folder into a byte array compiled into the module, so
# that the image carries its translations and movies without reading files at run time.
# The movies' sources stay out; their built files come as further `<name>=<path>` arguments,
# embedded under that name.
function(mirel_embed out resource_dir)
  file(GLOB_RECURSE resources CONFIGURE_DEPENDS ${resource_dir}/*)
  list(FILTER resources EXCLUDE REGEX "^${resource_dir}/movies/")
  set(entries)
  foreach(resource ${resources})
    file(RELATIVE_PATH rel ${resource_dir} ${resource})
    list(APPEND entries "${rel}=${resource}")
  endforeach()
  list(APPEND entries ${ARGN})
  set(generated)
  foreach(entry ${entries})
    string(FIND "${entry}" "=" eq)
    string(SUBSTRING "${entry}" 0 ${eq} rel)
    math(EXPR from "${eq} + 1")
    string(SUBSTRING "${entry}" ${from} -1 resource)
    string(MAKE_C_IDENTIFIER "${rel}" ident)
    set(cpp ${CMAKE_BINARY_DIR}/embedded/${ident}.cpp)
    add_custom_command(
      OUTPUT ${cpp}
      COMMAND ${CMAKE_COMMAND} -DINPUT=${resource} -DOUTPUT=${cpp} -DNAME=${rel}
              -DIDENT=${ident} -P ${CMAKE_SOURCE_DIR}/cmake/embed_one.cmake
      DEPENDS ${resource} ${CMAKE_SOURCE_DIR}/cmake/embed_one.cmake
      COMMENT "Embedding ${rel}")
    list(APPEND generated ${cpp})
    list(APPEND idents ${ident})
    list(APPEND names ${rel})
  endforeach()
  # The index of every embedded file by its path under the resources folder.
  set(index ${CMAKE_BINARY_DIR}/embedded/resource_index.cpp)
  set(decls "")
  set(rows "")
  list(LENGTH idents count)
  foreach(ident name IN ZIP_LISTS idents names)
    string(APPEND decls "extern const unsigned char ${ident}_data[];\nextern const unsigned long long ${ident}_size;\n")
    string(APPEND rows "    {\"${name}\", ${ident}_data, &${ident}_size},\n")
  endforeach()
  file(CONFIGURE OUTPUT ${index} CONTENT
"// Generated: the embedded resources.
#include \"resources/embedded.h\"
namespace mirel::resources {
${decls}
namespace {
constexpr Entry entries[] = {
${rows}};
}
const Entry* all() { return entries; }
usize count() { return ${count}; }
} // namespace mirel::resources
")
  list(APPEND generated ${index})
  set(${out} ${generated} PARENT_SCOPE)
endfunction()
