// durvik's eleven attributes as compiled-in data: what each is called, where it is stored,
// which game values it drives and how a slider turns into each of them.
#pragma once

#include "mirel/abi.h"
#include "mirel/optional.h"
#include "mirel/str.h"

namespace durvik {

using mirel::i32;
using mirel::Optional;
using mirel::Str;
using mirel::u16;
using mirel::u32;
using mirel::u8;
using mirel::usize;

enum class Attribute : u8 {
    strength = 0,
    cardio = 1,
    health = 2,
    focus = 3,
    lung = 4,
    shooting = 5,
    stealth = 6,
    flying = 7,
    driving = 8,
    muscle = 9,
    weight = 10,
};

inline constexpr usize attribute_count = 11;

// Body values first: the game derives some of the others from them.
inline constexpr Attribute fixed_order[attribute_count] = {
    Attribute::muscle,  Attribute::weight, Attribute::strength, Attribute::cardio,
    Attribute::health,  Attribute::focus,  Attribute::lung,     Attribute::shooting,
    Attribute::stealth, Attribute::flying, Attribute::driving,
};

// A set of attributes: bit n for attribute n.
using AttributeMask = u16;
inline constexpr AttributeMask all_attributes = 0x7FF;
constexpr AttributeMask bit(Attribute a) {
    return AttributeMask(1u << u8(a));
}

// A character attribute of the player's ped and how much of the slider it gets.
struct AttributePair {
    u8 index;  // 0..36
    u8 weight; // percent
};

// What an attribute does to the game beyond its stats, right after its attributes are set.
enum class Effect : u8 {
    none,
    stamina_multipliers, // drain and recharge follow the slider; 100% refills
    health_refill,       // 100% sets the health to its maximum
    meters,              // 100% fills the special-ability meters
    lung_capacity,       // seconds under water
    shooting_ability,
};

struct AttributeInfo {
    Str label;
    Str store_key;
    u8 default_level;
    const AttributePair* pairs;
    u8 pair_count;
    u32 app_field; // the fitness app's field identifier; 0: none
    Effect effect;
    const Str* probe_names;
    u8 probe_name_count;
    Str help;
};

const AttributeInfo& info(Attribute a);
inline Str label(Attribute a) {
    return info(a).label;
}

// Fitness app fields, by the game's identifiers of their names.
namespace app_field {
inline constexpr u32 muscle = 0xBA36579A;
inline constexpr u32 cardio = 0x151FA137;
inline constexpr u32 focus = 0xE391E9E5;
inline constexpr u32 weight = 0x9C0E774C;
} // namespace app_field

// Scope names the probe tries with every base name, in this order.
inline constexpr Str probe_scopes[] = {"", "STORY", "SP", "SP0", "SP1"};
inline constexpr usize probe_scope_count = 5;

// Sliders go above 100 only through a hand-edited store; every target reads them capped.
constexpr u32 capped(u32 slider) {
    return slider < 100 ? slider : 100;
}

// A character attribute's level for a slider: its weight's share, rounded half up.
constexpr i32 attribute_target(u8 weight, u32 slider) {
    return i32((u32(weight) * capped(slider) + 50) / 100);
}

// The app's level 0..4 for a slider, rounded to the nearest quarter.
constexpr i32 app_level(u32 slider) {
    return i32((capped(slider) + 12) / 25);
}

// The app keeps a level 0..4 or, on some game versions, a percentage: a current value of 5
// or more can only be a percentage, so the target follows its form.
constexpr i32 app_target(Optional<i32> current, u32 slider) {
    if (current && current.value() >= 5) return i32(capped(slider));
    return app_level(slider);
}

// Seconds under water: 10 s to 307 s along the slider, and 1000 s at the top.
constexpr float lung_capacity_seconds(u32 slider) {
    if (slider >= 100) return 1000.0f;
    return float(10 + 3 * capped(slider));
}

struct StaminaMultipliers {
    float drain;
    float recharge;
};

// A fitter character drains slower and recharges faster; the drain never reaches 0, which
// only infinite stamina may set.
constexpr StaminaMultipliers stamina_multipliers(u32 slider) {
    float f = float(capped(slider)) / 100.0f;
    float drain = 1.5f - 1.25f * f;
    return {drain > 0.05f ? drain : 0.05f, 0.75f + 3.25f * f};
}

} // namespace durvik
