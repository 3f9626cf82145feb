// The frame handed to the speech movie: one line per drawn item, 11 fields separated by
// tabs, the items separated by line feeds.
#pragma once

#include "sys/string.h"

namespace mirel::speech {

enum class ItemKind : u8 { Bubble, Subtitle };

struct DrawItem {
    ItemKind kind = ItemKind::Bubble;
    float x = 0, y = 0;
    u32 size_percent = 100;
    float opacity = 0; // 0 to 1
    u32 colour = 0;    // 0xRRGGBB
    float width = 0, height = 0;
    u32 lines = 0;
    Str text;  // wrapped
    Str label; // the label line
};

// A float as a signed 32-bit integer, saturating at its ends; not a number gives 0.
i32 saturating_int(float v);

// Appends one item, after a line feed when `out` already holds one.
void append_frame_item(String& out, const DrawItem& item);

} // namespace mirel::speech
