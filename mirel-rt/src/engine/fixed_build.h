// Addresses that belong to the one measured game build. On any other build those addresses
// hold other code or data, so they are used only when the build stamp matches.
#pragma once

#include "sys/abi.h"

namespace mirel::engine {

// Relative to the game's image base.
namespace fixed {
// Data.
inline constexpr u32 player_pointer = 0x0AB56E38;
inline constexpr u32 ped_pool = 0x0ABB6918;
inline constexpr u32 vehicle_pool = 0x0ABBE8C8;
// Pools of entity kinds 2 and 4, which have no use of their own here but are checked alike.
inline constexpr u32 entity_pool_kind_2 = 0x0ABBE2E8;
inline constexpr u32 building_pool = 0x0A9EC938;
inline constexpr u32 entity_pool_kind_4 = 0x0A4B9C40;
// Two 256-byte key tables back to back, and the index (low bit) of the current one.
inline constexpr u32 key_tables = 0x09AB17E8;
inline constexpr u32 key_table_index = 0x09AB1AE8;
// Script functions, called through a native-call context.
inline constexpr u32 stat_exists = 0x04463F40;
inline constexpr u32 stat_read_int = 0x04463DE0;
inline constexpr u32 stat_read_float = 0x04463D80;
inline constexpr u32 max_health = 0x04BCD2C0;
inline constexpr u32 set_health = 0x03C13BE0;
inline constexpr u32 set_shooting_ability = 0x04BD78E0;
// (0, control identifier, 1): the game ignores that control for this frame.
inline constexpr u32 disable_control = 0x04BC94F0;
// Plain functions.
inline constexpr u32 script_handle = 0x002A6520;
inline constexpr u32 stat_reference = 0x00CA35D0;
inline constexpr u32 stat_write_int = 0x0447C640;
inline constexpr u32 stat_write_float = 0x0332F9D0;
inline constexpr u32 set_ped_flag = 0x01267370;
// The UI: the global holding the address of the game's UI object (0 until the UI exists),
// and its notification function, a plain call of (UI object, NUL-terminated UTF-8 text).
inline constexpr u32 ui_object = 0x078AEF28;
inline constexpr u32 show_notification = 0x0225CA60;
// The game's help-text box, on the same UI object: clear (UI object, 4) empties it; show (UI
// object, duration as a 32-bit float, NUL-terminated UTF-8 text of at most 250 bytes) puts one
// text in it.
inline constexpr u32 help_text_clear = 0x0225D2C0;
inline constexpr u32 help_text_show = 0x0225CAA0;
// The player's controls object for a player index, and its "disable all controls for n
// frames" function (controls object, frames, the game value below). Both are called only
// after their first bytes were compared with the measured build's.
inline constexpr u32 player_controls = 0x00A335F0;
inline constexpr u32 controls_disable_all_for = 0x02233910;
inline constexpr u32 controls_disable_value = 0x0A9B3F54;
// Where the code scan looks when neither a game table nor the image headers say.
inline constexpr u32 code_start = 0x1000;
inline constexpr u32 code_end = 0x5F40966;
inline constexpr u32 function_table = 0x0ABCF000;
inline constexpr u32 function_count = 299257;
} // namespace fixed

// Whether this copy has said once that its build is not the measured one.
class FixedBuild {
  public:
    u64 address(u32 relative);

  private:
    bool refusal_logged_ = false;
};

// Game image base + `relative` on the measured build; 0 on any other build or without a
// base. The first refusal is logged, once.
u64 fixed_address(u32 relative);

} // namespace mirel::engine
