/*
 * Resolves the game's event functions by export name. The enum value of an entry is both its index
 * into the row table and its slot in the export cache, so table and enum must keep the same order.
 */
#include "engine/event_functions.h"

#include "engine/game_exports.h"
#include "sys/fatal.h"

namespace mirel::engine {
namespace {

using E = EventEntry;

constexpr EventRow rows[event_entry_count] = {
    {E::model_identity, "mirel_events_model_identity", "the model record of an entity"},
    {E::ped_state, "mirel_events_ped_state", "a ped's dead state"},
    {E::entity_position, "mirel_events_entity_position", "an entity's position"},
    {E::ped_vehicle, "mirel_events_ped_vehicle", "the vehicle a ped is in"},
    {E::passenger_seats, "mirel_events_passenger_seats", "a vehicle's passenger seat count"},
    {E::seat_occupant, "mirel_events_seat_occupant", "who sits in a vehicle seat"},
    {E::current_weapon, "mirel_events_current_weapon", "a ped's current weapon"},
    {E::ped_armed, "mirel_events_ped_armed", "a ped's armed state"},
    {E::wanted_level, "mirel_events_wanted_level", "the player's wanted level"},
    {E::interior, "mirel_events_interior", "a ped's interior"},
    {E::waypoint, "mirel_events_waypoint", "the waypoint record"},
};

// Stops the build when a row is out of place. A forgotten last row is caught too, since its zeroed
// `entry` would not equal its index.
constexpr bool rows_in_entry_order() {
    for (usize i = 0; i < event_entry_count; ++i)
        if (usize(rows[i].entry) != i) return false;
    return true;
}
static_assert(rows_in_entry_order());

} // namespace

const EventRow& event_row(EventEntry entry) {
    MIREL_CHECK(usize(entry) < event_entry_count, "event function out of range");
    return rows[usize(entry)];
}

u64 EventFunctions::address(EventEntry entry) {
    return exports_.address(usize(entry), event_row(entry).export_name);
}

// Looks entries up in table order and stops at the first whose address is 0, so later gaps are not
// reported.
const EventRow* EventFunctions::first_missing() {
    for (const EventRow& row : rows)
        if (address(row.entry) == 0) return &row;
    return nullptr;
}

} // namespace mirel::engine
