/*
 * Holds the constant table behind every attribute, and info() is the way to it. A row is found by
 * the attribute's numeric value, so the rows must stand in the order of the enum, not in that of
 * fixed_order. Nothing here touches the game: other code takes the pairs, app field, effect and
 * stat names from a row and acts on them. Adding an attribute means changing the enum,
 * attribute_count, fixed_order, all_attributes and this table together.
 */
#include "durvik/catalogue.h"

#include "mirel/fatal.h"

namespace durvik {
namespace {

// The second number scales the slider for that index. At slider 50, index 32 gets (100 * 50 + 50)
// / 100 = 50, index 2 gets (25 * 50 + 50) / 100 = 13 and index 19 gets 5. The first pair is also
// the one append_game_now shows as the rank, so reordering a list changes what the player reads.
constexpr AttributePair strength_pairs[] = {{32, 100}, {26, 100}, {2, 25}, {19, 10}};
constexpr AttributePair cardio_pairs[] = {{31, 100}, {25, 100}, {1, 10}};
constexpr AttributePair health_pairs[] = {{30, 100}, {24, 100}, {0, 25}};
constexpr AttributePair focus_pairs[] = {{33, 100}, {3, 100}, {27, 100}};
constexpr AttributePair shooting_pairs[] = {{35, 100}, {20, 10}};
constexpr AttributePair muscle_pairs[] = {{29, 100}};
constexpr AttributePair weight_pairs[] = {{14, 100}};

// Stat names that some game versions have for the same value; the probe keeps those that
// exist.
constexpr Str strength_names[] = {"STRENGTH", "SP0_STRENGTH", "SP1_STRENGTH", "STAT_STRENGTH"};
// Each name is tried with all five probe scopes, so these six cost 30 existence tests. Every
// combination that exists gets its own record, and all of them are written.
constexpr Str cardio_names[] = {"STAMINA",     "CARDIO",     "SP0_STAMINA",
                                "SP1_STAMINA", "SP0_CARDIO", "SP1_CARDIO"};
constexpr Str health_names[] = {"HEALTH", "SP0_HEALTH", "SP1_HEALTH"};
constexpr Str focus_names[] = {"FOCUS", "SPECIAL_ABILITY", "SP0_SPECIAL_ABILITY",
                               "SP1_SPECIAL_ABILITY"};
constexpr Str lung_names[] = {"LUNG_CAPACITY", "SP0_LUNG_CAPACITY", "SP1_LUNG_CAPACITY", "LUNG"};
constexpr Str shooting_names[] = {"SHOOTING_ABILITY", "SHOOTING", "SP0_SHOOTING_ABILITY",
                                  "SP1_SHOOTING_ABILITY"};
constexpr Str stealth_names[] = {"STEALTH_ABILITY", "STEALTH", "SP0_STEALTH_ABILITY",
                                 "SP1_STEALTH_ABILITY"};
constexpr Str flying_names[] = {"FLYING_ABILITY", "FLYING", "SP0_FLYING_ABILITY",
                                "SP1_FLYING_ABILITY"};
constexpr Str driving_names[] = {"WHEELIE_ABILITY", "DRIVING_ABILITY", "DRIVING",
                                 "SP0_DRIVING_ABILITY", "SP1_DRIVING_ABILITY"};

// The length comes from the array's type, so passing a pointer does not compile. The cast limits a
// list to 255 entries; 256 would wrap to 0 and the list would look empty.
template <typename T, usize N>
constexpr u8 count_of(const T (&)[N]) {
    return u8(N);
}

// Fills two neighbouring fields, the pointer and its count, from one name so that they cannot
// disagree. Rows without a list give nullptr and 0, and loops over the count then do nothing.
#define DURVIK_LIST(array) array, count_of(array)

// By attribute id.
constexpr AttributeInfo catalogue[attribute_count] = {
    {"Strength (melee)", "durvik.strength", 100, DURVIK_LIST(strength_pairs), 0, Effect::none,
     DURVIK_LIST(strength_names),
     "Melee stamina and strength: how long you can fight and how hard you hit. Does not change "
     "the body; use Body: Muscle for that."},
    {"Cardio / Stamina", "durvik.cardio", 100, DURVIK_LIST(cardio_pairs), app_field::cardio,
     Effect::stamina_multipliers, DURVIK_LIST(cardio_names),
     "Stamina: how long you can sprint, swim and climb, and how fast it recharges."},
    {"Health / Vitality", "durvik.health", 100, DURVIK_LIST(health_pairs), 0, Effect::health_refill,
     DURVIK_LIST(health_names),
     "Maximum health and how fast it regenerates. 100% also refills your health."},
    {"Focus / Special Ability", "durvik.focus", 100, DURVIK_LIST(focus_pairs), app_field::focus,
     Effect::meters, DURVIK_LIST(focus_names),
     "Focus / special ability: meter size and how fast it refills, and the fitness app's Focus "
     "level."},
    {"Lung Capacity", "durvik.lung", 100, nullptr, 0, 0, Effect::lung_capacity,
     DURVIK_LIST(lung_names), "How long you can stay under water: 10 s at 0%, 1000 s at 100%."},
    {"Shooting", "durvik.shooting", 100, DURVIK_LIST(shooting_pairs), 0, Effect::shooting_ability,
     DURVIK_LIST(shooting_names), "Shooting skill and weapon accuracy."},
    {"Stealth", "durvik.stealth", 100, nullptr, 0, 0, Effect::none, DURVIK_LIST(stealth_names),
     "Stealth skill, if this game version has a stat for it (see 'Game now')."},
    {"Flying", "durvik.flying", 100, nullptr, 0, 0, Effect::none, DURVIK_LIST(flying_names),
     "Flying skill, if this game version has a stat for it (see 'Game now')."},
    {"Driving", "durvik.driving", 100, nullptr, 0, 0, Effect::none, DURVIK_LIST(driving_names),
     "Driving skill, if this game version has a stat for it (see 'Game now')."},
    {"Body: Muscle", "durvik.muscle", 100, DURVIK_LIST(muscle_pairs), app_field::muscle,
     Effect::none, nullptr, 0,
     "The game's body muscle value (0-100) and the fitness app's Muscle level. Does not change "
     "how the body looks yet. Max All sets it to 100%."},
    {"Body: Weight", "durvik.weight", 50, DURVIK_LIST(weight_pairs), app_field::weight,
     Effect::none, nullptr, 0,
     "The game's body weight value (0-100; 50% is the game's normal) and the fitness app's "
     "Weight level. Does not change how the body looks yet. Not touched by Max All. No Hunger "
     "keeps it at 50% or more."},
};

#undef DURVIK_LIST

} // namespace

// The reference points into static constant data, so callers may keep it. The check must precede
// the index, since a cast can make an Attribute of 11 or more and the table ends at 10.
const AttributeInfo& info(Attribute a) {
    MIREL_CHECK(u8(a) < attribute_count, "attribute out of range");
    return catalogue[u8(a)];
}

} // namespace durvik
