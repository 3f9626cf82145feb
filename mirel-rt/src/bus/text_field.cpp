#include "bus/text_field.h"

#include "bus/layout.h"
#include "sys/utf8.h"

namespace mirel::bus {

Str read_field(const char* field, usize width) {
    usize length = 0;
    u8 high = 0;
    while (length < width && field[length] != 0) high |= u8(field[length++]);
    Str text(field, length);
    // Most fields are ASCII: then they are valid without a closer look.
    return high < 0x80 || utf8::valid(text) ? text : Str();
}

Str cut_at_character(Str text, usize limit) {
    if (text.size() <= limit) return text;
    usize end = limit;
    // Continuation bytes are 10xxxxxx: step back to the start of the character they belong to.
    while (end > 0 && (text.byte(end) & 0xC0) == 0x80) --end;
    return text.first(end);
}

bool valid_name(Str text) {
    if (text.empty() || text.size() >= sizeof(Slot::name)) return false;
    for (char c : text)
        if (c == 0) return false;
    return utf8::valid(text);
}

void write_field(char* field, usize width, Str text) {
    Str kept = cut_at_character(text, width - 1);
    __builtin_memset(field, 0, width);
    __builtin_memcpy(field, kept.data(), kept.size());
}

} // namespace mirel::bus
