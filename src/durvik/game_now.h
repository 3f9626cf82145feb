// What the game holds now for an attribute, in two texts: a short one for the attribute's
// menu row and a sentence for its help text. They tell the player whether a slider changes
// anything they can check in this game version.
#pragma once

#include "durvik/fitness_stats.h"
#include "mirel/string.h"

namespace durvik {

struct GameNowTexts {
    mirel::String row;  // "app 2/4 100/100"; "no game stat" when nothing reads
    mirel::String help; // "Game now: ..."
};

// Runs the probe first when it has not run yet.
GameNowTexts game_now(ModContext& ctx, StatProbe& probe, Attribute a);
// The same two texts appended to `row_text` and `help_text`, so that a caller rebuilding its
// rows reuses their room.
void append_game_now(ModContext& ctx, StatProbe& probe, Attribute a, mirel::String& row_text,
                     mirel::String& help_text);

} // namespace durvik
