// Game functions and data whose place in the measured build is not known to us. A game build
// may offer them by name in its image's export directory (the stand-in game does); the
// game-internal tables look such rows up here and treat a miss as "not on this build".
#pragma once

#include "sys/link.h"
#include "sys/str.h"

namespace mirel::engine {

// The address the game image exports under `name`, or 0 when the game has no image base, its
// headers are not a 64-bit image, or it exports no such name. Nothing is called.
u64 game_export(Str name);

// A table's `count` entries looked up by export name once per game image: each entry's name is
// searched for the first time it is asked, and a new image base forgets every answer.
template <usize count>
class GameExportCache {
    static_assert(count <= 64);

  public:
    u64 address(usize entry, Str export_name) {
        u64 base = link::game_base();
        if (base == 0) return 0;
        if (base != base_) {
            base_ = base;
            looked_up_ = 0;
        }
        u64 bit = u64{1} << entry;
        if (!(looked_up_ & bit)) {
            addresses_[entry] = game_export(export_name);
            looked_up_ |= bit;
        }
        return addresses_[entry];
    }

  private:
    u64 base_ = 0;
    u64 looked_up_ = 0; // one bit per entry
    u64 addresses_[count] = {};
};

} // namespace mirel::engine
