# Movies built from their haxe sources (mirel/resources/movies/<name>/build.hxml) into the
# game's movie format, for embedding. The fonts of every movie hold the glyphs of every
# translation file and of the mods' sources, computed at build time.
find_program(MIREL_HAXE haxe REQUIRED)
find_program(MIREL_NODE node REQUIRED)
set(MIREL_FONT_DIR /usr/share/fonts/truetype/dejavu CACHE PATH "Folder of the fonts the movies embed")

set(MIREL_MOVIE_ROOT ${CMAKE_SOURCE_DIR}/mirel/resources/movies)
set(MIREL_MOVIE_OUT ${CMAKE_BINARY_DIR}/movies)
set(MIREL_MOVIE_TOOLS ${CMAKE_SOURCE_DIR}/tools/movie)

file(GLOB MIREL_MOVIE_TEXT_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/mirel/resources/i18n/*.txt)
file(GLOB_RECURSE MIREL_MOVIE_MOD_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/*.cpp
     ${CMAKE_SOURCE_DIR}/src/*.h)
list(APPEND MIREL_MOVIE_TEXT_FILES ${MIREL_MOVIE_MOD_SOURCES})
set(MIREL_MOVIE_GLYPHS ${MIREL_MOVIE_OUT}/glyphs.txt)
add_custom_command(
  OUTPUT ${MIREL_MOVIE_GLYPHS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${MIREL_MOVIE_OUT}
  COMMAND ${MIREL_NODE} ${MIREL_MOVIE_TOOLS}/glyphs.mjs ${MIREL_MOVIE_GLYPHS}
          --i18n ${CMAKE_SOURCE_DIR}/mirel/resources/i18n --sources ${CMAKE_SOURCE_DIR}/src
  DEPENDS ${MIREL_MOVIE_TEXT_FILES} ${MIREL_MOVIE_TOOLS}/glyphs.mjs ${MIREL_MOVIE_TOOLS}/translations.mjs
  COMMENT "Glyphs the movie fonts must hold")

# mirel_movie(<name> <out-var>): builds movies/<name>.gfx; <out-var> receives its path. A
# movie's symbols.txt, when it has one, adds its characters to that movie's fonts.
function(mirel_movie name out)
  set(dir ${MIREL_MOVIE_ROOT}/${name})
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*.hx ${dir}/*.hxml ${MIREL_MOVIE_ROOT}/common/*.hx)
  set(extra)
  if(EXISTS ${dir}/symbols.txt)
    set(extra -D extra_glyphs=${dir}/symbols.txt)
    list(APPEND sources ${dir}/symbols.txt)
  endif()
  set(swf ${MIREL_MOVIE_OUT}/${name}.swf)
  set(gfx ${MIREL_MOVIE_OUT}/${name}.gfx)
  add_custom_command(
    OUTPUT ${gfx}
    COMMAND ${MIREL_HAXE} build.hxml -D font_dir=${MIREL_FONT_DIR} -D glyphs=${MIREL_MOVIE_GLYPHS}
            ${extra} -swf ${swf}
    COMMAND ${MIREL_NODE} ${MIREL_MOVIE_TOOLS}/gfx.mjs ${swf} ${gfx} --version 10
    WORKING_DIRECTORY ${dir}
    DEPENDS ${sources} ${MIREL_MOVIE_GLYPHS} ${MIREL_MOVIE_TOOLS}/gfx.mjs
            ${MIREL_FONT_DIR}/DejaVuSans.ttf ${MIREL_FONT_DIR}/DejaVuSans-Bold.ttf
    COMMENT "Building the ${name} movie")
  set(${out} ${gfx} PARENT_SCOPE)
endfunction()
