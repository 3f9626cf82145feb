// The game functions the player sample and the entity watch read: one row each. None has a
// known place in the measured build, so every row is looked up by name in the game image's
// export directory ("mirel_events_<entry>"); a build that does not offer them all gets no game
// events rather than guessed reads. The entity pools themselves are read through their known
// layout (entity.h).
#pragma once

#include "engine/game_exports.h"
#include "sys/abi.h"
#include "sys/str.h"

namespace mirel::engine {

enum class EventEntry : u8 {
    model_identity,
    ped_state,
    entity_position,
    ped_vehicle,
    passenger_seats,
    seat_occupant,
    current_weapon,
    ped_armed,
    wanted_level,
    interior,
    waypoint,
};
inline constexpr usize event_entry_count = usize(EventEntry::waypoint) + 1;

struct EventRow {
    EventEntry entry;
    Str export_name;
    // What the value is, for the line that names a missing entry.
    Str reads;
};

template <EventEntry E>
struct EventSignature;
#define MIREL_EVENT_SIGNATURE(entry, ...)                                                          \
    template <>                                                                                    \
    struct EventSignature<EventEntry::entry> {                                                     \
        using type = __VA_ARGS__;                                                                  \
    }
// (entity) -> the opaque identity of the entity's model record; 0 when it has none.
MIREL_EVENT_SIGNATURE(model_identity, u64(MIREL_MSABI*)(u64 entity));
// (ped) -> the game's ped state; 5 and 6 are the dead states, a negative answer a failed query.
MIREL_EVENT_SIGNATURE(ped_state, i32(MIREL_MSABI*)(u64 ped));
// (entity, xyz out) -> nonzero when the position was read.
MIREL_EVENT_SIGNATURE(entity_position, u32(MIREL_MSABI*)(u64 entity, float* out));
// (ped) -> the vehicle the ped is in, or 0.
MIREL_EVENT_SIGNATURE(ped_vehicle, u64(MIREL_MSABI*)(u64 ped));
// (vehicle) -> how many passenger seats it has.
MIREL_EVENT_SIGNATURE(passenger_seats, i32(MIREL_MSABI*)(u64 vehicle));
// (vehicle, seat: -1 the driver's, 0.. the passengers') -> the ped in it, or 0.
MIREL_EVENT_SIGNATURE(seat_occupant, u64(MIREL_MSABI*)(u64 vehicle, i32 seat));
// (ped) -> the hash of the weapon the ped holds.
MIREL_EVENT_SIGNATURE(current_weapon, u32(MIREL_MSABI*)(u64 ped));
// (ped, weapon type mask) -> nonzero when the ped is armed with a weapon of those types.
MIREL_EVENT_SIGNATURE(ped_armed, u32(MIREL_MSABI*)(u64 ped, u32 type_mask));
// () -> the player's wanted level.
MIREL_EVENT_SIGNATURE(wanted_level, i32(MIREL_MSABI*)());
// (ped, interior id out) -> nonzero when the ped is inside an interior.
MIREL_EVENT_SIGNATURE(interior, u32(MIREL_MSABI*)(u64 ped, u32* id));
// (xy out) -> nonzero when the waypoint record is active.
MIREL_EVENT_SIGNATURE(waypoint, u32(MIREL_MSABI*)(float* out));
#undef MIREL_EVENT_SIGNATURE

const EventRow& event_row(EventEntry entry);

// The event functions of the current game image, looked up once per image base.
class EventFunctions {
  public:
    // The entry's address, or 0 when this build has none.
    u64 address(EventEntry entry);
    // The first entry this build lacks, or nothing when it offers them all.
    const EventRow* first_missing();

    template <EventEntry E>
    typename EventSignature<E>::type get() {
        return reinterpret_cast<typename EventSignature<E>::type>(address(E));
    }

  private:
    GameExportCache<event_entry_count> exports_;
};

} // namespace mirel::engine
