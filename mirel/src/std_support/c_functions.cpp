// The C functions the library's character traits call for strings and string views: the host
// forwards only memcpy, memmove, memset and memcmp. Plain loops, as the image is built without
// turning loops back into such calls.
#include "sys/memory.h"

using mirel::usize;

extern "C" {

usize strlen(const char* text) {
    usize n = 0;
    while (text[n]) ++n;
    return n;
}
void* memchr(const void* bytes, int value, usize count) {
    auto p = static_cast<const unsigned char*>(bytes);
    for (usize i = 0; i < count; ++i)
        if (p[i] == static_cast<unsigned char>(value)) return const_cast<unsigned char*>(p + i);
    return nullptr;
}
usize wcslen(const wchar_t* text) {
    usize n = 0;
    while (text[n]) ++n;
    return n;
}
// The Windows headers have these inline, but code built without optimisation calls them; so
// this file must not include those headers (their bodies would be defined twice).
wchar_t* wmemchr(const wchar_t* text, wchar_t value, usize count) {
    for (usize i = 0; i < count; ++i)
        if (text[i] == value) return const_cast<wchar_t*>(text + i);
    return nullptr;
}
int wmemcmp(const wchar_t* a, const wchar_t* b, usize count) {
    for (usize i = 0; i < count; ++i)
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    return 0;
}
wchar_t* wmemcpy(wchar_t* to, const wchar_t* from, usize count) {
    mirel::sys::copy_bytes(to, from, count * sizeof(wchar_t));
    return to;
}
wchar_t* wmemmove(wchar_t* to, const wchar_t* from, usize count) {
    if (count) __builtin_memmove(to, from, count * sizeof(wchar_t));
    return to;
}
wchar_t* wmemset(wchar_t* to, wchar_t value, usize count) {
    for (usize i = 0; i < count; ++i) to[i] = value;
    return to;
}
}
