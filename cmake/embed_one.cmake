file(READ ${INPUT} hex HEX)
string(LENGTH "${hex}" hex_length)
math(EXPR size "${hex_length} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "(0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,0x..,)" "\\1\n" bytes "${bytes}")
# A packed file also gives the size it unpacks to.
set(unpacked "")
if(DEFINED UNPACKED)
  file(SIZE ${UNPACKED} unpacked_size)
  set(unpacked "extern const unsigned long long ${IDENT}_unpacked_size;
const unsigned long long ${IDENT}_unpacked_size = ${unpacked_size};
")
endif()
file(WRITE ${OUTPUT} "// Generated from ${NAME}.
namespace mirel::resources {
extern const unsigned char ${IDENT}_data[];
extern const unsigned long long ${IDENT}_size;
const unsigned char ${IDENT}_data[] = {
${bytes}0};
const unsigned long long ${IDENT}_size = ${size};
${unpacked}} // namespace mirel::resources
")
