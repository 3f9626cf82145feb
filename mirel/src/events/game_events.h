// The event step's game side: the player sample every 100 ms while a game-event handler
// exists, the zones, and the entity pools every 250 ms for the kinds somebody listens to.
#pragma once

#include "engine/event_functions.h"
#include "events/changes.h"
#include "events/entity_watch.h"
#include "events/player_sample.h"
#include "mirel/mod.h"
#include "profile/profiler.h"

namespace mirel::events {

inline constexpr u64 sample_interval_ms = 100;
inline constexpr u64 entity_scan_interval_ms = 250;

class GameEvents {
  public:
    void add_handler(GameEventHandler handler) { handlers_.push(std::move(handler)); }
    void add_created_handler(EntityKind kind, EntityCreatedHandler handler);
    void add_removed_handler(EntityKind kind, EntityRemovedHandler handler);
    // A zone of that name is replaced in its place.
    Status add_zone(Str name, const Zone& zone);
    Status remove_zone(Str name);

    // Whether the step has anything to do at all.
    bool wanted() const { return !handlers_.empty() || watched_kinds_ != 0; }
    void tick(u64 now, ModContext& context, Profiler& profiler);

  private:
    struct Created {
        EntityKind kind;
        EntityCreatedHandler handler;
    };
    struct Removed {
        EntityKind kind;
        EntityRemovedHandler handler;
    };
    struct KindWatch {
        bool scanned = false;
        Vec<SeenEntity> seen;
    };

    // Whether the game offers every entry; the first time it does not, one line says which.
    bool game_readable();
    void sample_player(u64 now, ModContext& context, Profiler& profiler);
    void scan_entities(u64 now, ModContext& context, Profiler& profiler);
    void scan_kind(EntityKind kind);

    engine::EventFunctions game_;
    enum class Readable : u8 { untested, yes, no };
    Readable readable_ = Readable::untested;
    u64 readable_base_ = 0;

    Vec<GameEventHandler> handlers_;
    Vec<Created> created_handlers_;
    Vec<Removed> removed_handlers_;
    u8 watched_kinds_ = 0; // one bit per entity kind

    PlayerSample previous_;
    ReachedWaypoint reached_;
    Vec<String> inside_;
    Vec<NamedZone> zones_;
    u64 sampled_at_ = 0;
    bool sampled_ = false;
    Vec<GameEvent> produced_; // kept between samples so that a quiet one allocates nothing

    KindWatch kinds_[entity_kind_count];
    u64 scanned_at_ = 0;
    bool scanned_ = false;
    Vec<EntityRef> refs_;
    Vec<SeenEntity> scan_, created_, removed_;
};

} // namespace mirel::events
