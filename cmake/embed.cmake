# Turns every file under a resources folder into a byte array compiled into the module, so
# that the image carries its translations and movies without reading files at run time.
# The movies' sources stay out; their built files come as further `<name>=<path>` arguments,
# embedded under that name. The translations are embedded packed (tools/pack), every one but
# English against the English file as its dictionary, since the module always unpacks English.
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
  set(decls "")
  set(rows)
  foreach(entry ${entries})
    string(FIND "${entry}" "=" eq)
    string(SUBSTRING "${entry}" 0 ${eq} rel)
    math(EXPR from "${eq} + 1")
    string(SUBSTRING "${entry}" ${from} -1 resource)
    string(MAKE_C_IDENTIFIER "${rel}" ident)
    set(cpp ${CMAKE_BINARY_DIR}/embedded/${ident}.cpp)
    if(rel MATCHES "^i18n/.*\\.txt$")
      set(packed ${CMAKE_BINARY_DIR}/embedded/${ident}.packed)
      set(dictionary_args)
      set(dictionary_row "nullptr")
      if(NOT rel STREQUAL "i18n/en.txt")
        set(dictionary_args --dictionary ${resource_dir}/i18n/en.txt)
        set(dictionary_row "\"i18n/en.txt\"")
      endif()
      add_custom_command(
        OUTPUT ${cpp}
        COMMAND ${MIREL_NODE} ${CMAKE_SOURCE_DIR}/tools/pack/pack.mjs ${resource} ${packed}
                ${dictionary_args}
        COMMAND ${CMAKE_COMMAND} -DINPUT=${packed} -DUNPACKED=${resource} -DOUTPUT=${cpp}
                -DNAME=${rel} -DIDENT=${ident} -P ${CMAKE_SOURCE_DIR}/cmake/embed_one.cmake
        DEPENDS ${resource} ${resource_dir}/i18n/en.txt ${CMAKE_SOURCE_DIR}/tools/pack/pack.mjs
                ${CMAKE_SOURCE_DIR}/cmake/embed_one.cmake
        COMMENT "Embedding ${rel} packed")
      string(APPEND decls "extern const unsigned long long ${ident}_unpacked_size;\n")
      list(APPEND rows "&${ident}_unpacked_size, ${dictionary_row}")
    else()
      add_custom_command(
        OUTPUT ${cpp}
        COMMAND ${CMAKE_COMMAND} -DINPUT=${resource} -DOUTPUT=${cpp} -DNAME=${rel}
                -DIDENT=${ident} -P ${CMAKE_SOURCE_DIR}/cmake/embed_one.cmake
        DEPENDS ${resource} ${CMAKE_SOURCE_DIR}/cmake/embed_one.cmake
        COMMENT "Embedding ${rel}")
      list(APPEND rows "nullptr, nullptr")
    endif()
    list(APPEND generated ${cpp})
    list(APPEND idents ${ident})
    list(APPEND names ${rel})
  endforeach()
  # The index of every embedded file by its path under the resources folder.
  set(index ${CMAKE_BINARY_DIR}/embedded/resource_index.cpp)
  set(table "")
  list(LENGTH idents count)
  foreach(ident name packing IN ZIP_LISTS idents names rows)
    string(APPEND decls "extern const unsigned char ${ident}_data[];\nextern const unsigned long long ${ident}_size;\n")
    string(APPEND table "    {\"${name}\", ${ident}_data, &${ident}_size, ${packing}},\n")
  endforeach()
  file(CONFIGURE OUTPUT ${index} CONTENT
"// Generated: the embedded resources.
#include \"resources/embedded.h\"
namespace mirel::resources {
${decls}
namespace {
constexpr Entry entries[] = {
${table}};
}
const Entry* all() { return entries; }
usize count() { return ${count}; }
} // namespace mirel::resources
")
  list(APPEND generated ${index})
  set(${out} ${generated} PARENT_SCOPE)
endfunction()
