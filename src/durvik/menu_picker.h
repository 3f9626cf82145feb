// The value picker of one attribute: its level and what the game holds in the title, eleven
// levels from 0% to 100%, and for Body: Weight a way back to the game's own weight.
#pragma once

#include "durvik/state.h"
#include "mirel/menu.h"

namespace durvik {

inline constexpr u32 picker_page_id = 1;

// Rows 0..10 pick 0%, 10%, ... 100%; the weight's picker has one more.
inline constexpr u32 picker_levels = 11;
inline constexpr u32 game_decides_row = picker_levels;
inline constexpr u8 picker_step = 10;

// Makes `a` the picker attribute. The selection starts on the row of the attribute's level.
mirel::Page picker_page(ModState& state, ModContext& ctx, Attribute a);

} // namespace durvik
