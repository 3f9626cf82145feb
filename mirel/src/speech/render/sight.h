// Line of sight from the camera to a speaking ped: when to probe, what a probe's hit means
// and how the line's state follows the probes.
#pragma once

#include "mirel/world.h"
#include "speech/line_draw.h"

namespace mirel::speech {

inline constexpr u64 probe_interval_ms = 400;
inline constexpr u32 probes_per_tick = 2;
// The probe aims this far above the bubble's anchor.
inline constexpr float probe_above_anchor_m = 0.25f;
// A hit this close to the target is the ped itself (or what it holds).
inline constexpr float seen_within_m = 0.6f;

bool probe_due(const LineDraw& draw, u64 now);

struct SightTarget {
    Vec3 point;
    ScriptHandle ped;
    // The vehicle the ped sits in, when it does: hitting it still shows the ped.
    ScriptHandle vehicle;
};
bool probe_sees(const ProbeHit& hit, const SightTarget& target);

enum class SightChange : u8 { none, out_of_sight, back_in_sight };

// One probe's answer: a line still unknown is covered at its first miss, a visible one only
// at the second miss in a row; any probe that sees the ped makes the line visible.
SightChange record_probe(LineDraw& draw, bool sees, u64 now);

Str sight_name(Sight sight);

} // namespace mirel::speech
