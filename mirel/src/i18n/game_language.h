// Switching the game itself to the language of the `game_language` setting, through the
// game's own settings: every 500 ms until the game runs in it, the name turns out unknown, the
// build is refused, or the game's table or settings stay out of reach too long. Every outcome
// is one log line; the game is never touched on a build this copy does not recognise.
#pragma once

#include "engine/language_functions.h"
#include "sys/string.h"
#include "sys/vec.h"

namespace mirel::i18n {

inline constexpr u64 game_language_retry_ms = 500;
inline constexpr u32 table_attempt_limit = 120;
inline constexpr u32 busy_attempt_limit = 600;
inline constexpr usize language_name_limit = 64;

class GameLanguage {
  public:
    // `requested` empty: the switch is off.
    explicit GameLanguage(Str requested);

    bool due(u64 now) const { return !done_ && now >= next_attempt_; }
    void tick(u64 now);
    bool done() const { return done_; }

  private:
    enum class Build : u8 { untested, matches, differs };
    struct Found {
        u32 id = 0;
        bool edition_has = false;
        String names[engine::language_name_slots];
    };

    bool build_matches();
    // The game's languages with a nonzero id; false when the table is not there.
    bool read_languages(Vec<Found>& out);
    void give_up(Str why);

    String requested_;
    bool done_ = false;
    u64 next_attempt_ = 0;
    u32 table_attempts_ = 0;
    u32 busy_attempts_ = 0;
    // Decided once for this copy: the build does not change under a running game.
    Build build_ = Build::untested;
};

} // namespace mirel::i18n
