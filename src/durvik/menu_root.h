// The menu's first page: Max All, the three switches and one row per attribute with its level
// and what the game holds now.
#pragma once

#include "durvik/state.h"
#include "mirel/menu.h"

namespace durvik {

inline constexpr u32 root_page_id = 0;

// Rows before the attributes, which follow in the fixed order.
namespace root_row {
inline constexpr u32 max_all = 0;
inline constexpr u32 infinite_focus = 1;
inline constexpr u32 infinite_stamina = 2;
inline constexpr u32 lock = 3;
inline constexpr u32 first_attribute = 4;
} // namespace root_row

// The Focus switch shows the meter: "85%", "100% ACT" while the ability is in use, "--" when
// the game can't tell.
mirel::Page root_page(ModState& state, ModContext& ctx);
// The root page's title and rows written over `page`'s, reusing their room; the selection
// stays where it is as far as the rows reach.
void refresh_root_page(ModState& state, ModContext& ctx, mirel::Page& page);

} // namespace durvik
