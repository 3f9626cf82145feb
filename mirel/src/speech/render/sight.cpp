/*
 * Decides when a line needs a new sight probe, whether the hit counts as seeing the ped, and how
 * that answer moves the line's state. The three steps share nothing but the LineDraw, which
 * carries the last probe's time, the sight and the run of misses from one probe to the next.
 */
#include "speech/render/sight.h"

#include "speech/render/projection.h"

namespace mirel::speech {
namespace {

constexpr u8 misses_to_cover_visible = 2;

} // namespace

bool probe_due(const LineDraw& draw, u64 now) {
    // A clock that reads earlier than the last probe makes the next one due at once.
    return !draw.probed || now < draw.last_probe_ms ||
           now - draw.last_probe_ms >= probe_interval_ms;
}

bool probe_sees(const ProbeHit& hit, const SightTarget& target) {
    if (!hit.hit) return true;
    if (distance_between(hit.position, target.point) <= seen_within_m) return true;
    if (hit.entity_handle.valid() &&
        (hit.entity_handle == target.ped || hit.entity_handle == target.vehicle))
        return true;
    return false;
}

SightChange record_probe(LineDraw& draw, bool sees, u64 now) {
    draw.probed = true;
    draw.last_probe_ms = now;
    Sight before = draw.sight;
    if (sees) {
        draw.covered_in_a_row = 0;
        draw.sight = Sight::Visible;
    } else {
        // Stopping at 255 keeps the u8 from wrapping to 0, which would restart the run.
        if (draw.covered_in_a_row < 255) ++draw.covered_in_a_row;
        if (before == Sight::Unknown ||
            (before == Sight::Visible && draw.covered_in_a_row >= misses_to_cover_visible))
            draw.sight = Sight::Covered;
    }
    // Leaving Unknown reports none, whichever way it goes.
    if (before == Sight::Visible && draw.sight == Sight::Covered) return SightChange::out_of_sight;
    if (before == Sight::Covered && draw.sight == Sight::Visible) return SightChange::back_in_sight;
    return SightChange::none;
}

Str sight_name(Sight sight) {
    switch (sight) {
    case Sight::Unknown:
        return "unknown";
    case Sight::Visible:
        return "visible";
    case Sight::Covered:
        return "covered";
    }
    return "unknown";
}

} // namespace mirel::speech
