// Reading and writing the three places the game keeps fitness: the character attributes of
// the player's ped, the fitness app's fields, and the named stats that the probe finds on
// some game versions. Every line these write to the log is here.
#pragma once

#include "durvik/catalogue.h"
#include "mirel/mod.h"
#include "mirel/vec.h"

namespace durvik {

using mirel::ModContext;
using mirel::ScriptHandle;
using mirel::StatKey;

// A script call's answer as the readings show it: nothing when the call failed.
template <typename T>
Optional<T> answer(mirel::Result<T> result) {
    if (!result) return {};
    return result.value();
}

// The player's ped, checked against its pool and converted for script calls.
struct PlayerEntity {
    mirel::EntityRef ref;
    ScriptHandle handle;
};
Optional<PlayerEntity> player_entity(ModContext& ctx);

// Who is being played: the player's index, the character's identity and the record that
// holds the character's attribute points. Read afresh on every use; a load or a character
// switch changes it.
struct CharacterChain {
    u32 player_index = 0;
    u32 character = 0;
    u32 record = 0;
};
// The chain, when the game has all three of its script functions.
Optional<CharacterChain> character_chain(ModContext& ctx);

inline constexpr u32 fitness_app_base = 0x29BF0DEE;
// The story character keeps its fitness app data in a scope of its own.
inline constexpr u32 story_character = 0xD058819F;
inline constexpr u32 story_fitness_scope = 0xB3634B85;
inline constexpr u32 other_fitness_scope = 0x25350E5C;

u32 fitness_scope(Optional<CharacterChain> chain);
// The fitness app's stat for `field`, in the scope of the character being played.
StatKey app_key(u32 field, Optional<CharacterChain> chain);

struct ProbeRecord {
    Attribute attribute;
    StatKey key;
    bool is_float; // the game reads it as a float
};

// The named stats this game version has for the attributes. Found once per mod state: the
// stats a game version registers do not change with a load.
class StatProbe {
  public:
    // Does its work on the first call only.
    void run(ModContext& ctx);
    bool done() const { return done_; }
    const mirel::Vec<ProbeRecord>& records() const { return records_; }

  private:
    mirel::Vec<ProbeRecord> records_;
    bool done_ = false;
};

// Sets one character attribute of the player to its share of slider value `m` (0..100).
// Quiet: nothing is written when the rank is already there.
void write_attribute_pair(ModContext& ctx, ScriptHandle entity, Optional<CharacterChain> chain,
                          Attribute a, AttributePair pair, u32 m, bool verbose);

// Sets the attribute's fitness app field for slider value `m`, in the form (level or
// percentage) the app holds now. Quiet: nothing is written when it is already there.
void write_app_field(ModContext& ctx, Optional<CharacterChain> chain, Attribute a, u32 m,
                     bool verbose);

// Writes `m` into every stat the probe matched for the attribute that still exists.
void write_matched_stats(ModContext& ctx, const StatProbe& probe, Attribute a, u32 m);

// Whether the attribute's app field holds slider value `m`. A field the game does not
// register cannot be set and so counts as holding.
bool app_field_holds(ModContext& ctx, Optional<CharacterChain> chain, Attribute a, u32 m);

// One line with every fitness app value the game holds, for comparing before and after.
void log_fitness_snapshot(ModContext& ctx, Optional<CharacterChain> chain);

} // namespace durvik
