/*
 * Polls the game at two separate intervals and turns what changed into handler calls. tick()
 * drives both: sample_player() compares the player with `previous_` and carries `reached_` and
 * `inside_` along, while scan_entities() compares each watched kind with the list kept in
 * `kinds_`. Both gather all changes and store the new state before the first handler runs. A
 * handler that fails is logged and the next ones still run.
 */
#include "events/game_events.h"

#include "engine/player.h"
#include "log/log.h"
#include "sys/link.h"

namespace mirel::events {
namespace {

inline constexpr Str game_not_readable =
    "events: the game doesn't offer {} (`{}`); game events and entity changes stay off";
inline constexpr Str game_event_failed = "game event `{}` handler failed: {}";
inline constexpr Str created_failed = "entity created handler failed: {}";
inline constexpr Str removed_failed = "entity removed handler failed: {}";
inline constexpr Str zone_name_empty = "a zone needs a name";
inline constexpr Str zone_not_finite = "a zone's numbers must be finite";
inline constexpr Str zone_radius_negative = "a zone's radius can't be negative";
inline constexpr Str zone_box_inverted = "a zone box's minimum must not exceed its maximum";

bool finite(const float* v, usize n) {
    for (usize i = 0; i < n; ++i)
        if (!__builtin_isfinite(v[i])) return false;
    return true;
}

Status check_zone(Str name, const Zone& zone) {
    if (name.empty()) return Error::invalid_argument(zone_name_empty);
    if (zone.shape == Zone::Shape::Box) {
        // Tested before the bounds are compared: a comparison with NaN is false, so a NaN bound
        // would pass as not inverted.
        if (!finite(zone.min, 3) || !finite(zone.max, 3))
            return Error::invalid_argument(zone_not_finite);
        // Equal bounds are allowed and give a flat box, or a single point when all three are
        // equal.
        for (usize i = 0; i < 3; ++i)
            if (zone.min[i] > zone.max[i]) return Error::invalid_argument(zone_box_inverted);
        return {};
    }
    if (!finite(zone.centre, 3) || !__builtin_isfinite(zone.radius))
        return Error::invalid_argument(zone_not_finite);
    if (zone.radius < 0) return Error::invalid_argument(zone_radius_negative);
    return {};
}

// Kind 2 gives 4. The result is a u8, which has room for eight kinds, and `kind` must be below
// that.
u8 kind_bit(EntityKind kind) {
    return u8(1u << usize(kind));
}

} // namespace

void GameEvents::add_created_handler(EntityKind kind, EntityCreatedHandler handler) {
    // The range check keeps the shift in kind_bit() and the later index into `kinds_` within
    // bounds; a kind out of range is dropped without a word.
    if (usize(kind) >= entity_kind_count) return;
    created_handlers_.push(Created{kind, std::move(handler)});
    watched_kinds_ |= kind_bit(kind);
}

void GameEvents::add_removed_handler(EntityKind kind, EntityRemovedHandler handler) {
    if (usize(kind) >= entity_kind_count) return;
    removed_handlers_.push(Removed{kind, std::move(handler)});
    watched_kinds_ |= kind_bit(kind);
}

Status GameEvents::add_zone(Str name, const Zone& zone) {
    // Checked first, so bad numbers leave an existing zone of that name unchanged.
    MIREL_TRY(check_zone(name, zone));
    for (NamedZone& z : zones_) {
        if (z.name.view() == name) {
            // `inside_` goes by name, so a player who is in both the old and the new shape gets no
            // second ZoneEntered.
            z.zone = zone;
            return {};
        }
    }
    zones_.push(NamedZone{String(name), zone});
    return {};
}

Status GameEvents::remove_zone(Str name) {
    for (usize i = 0; i < zones_.size(); ++i) {
        if (zones_[i].name.view() == name) {
            // `inside_` isn't touched here: check_zones() drops the name at the next sample with a
            // position, and no ZoneLeft is made.
            zones_.erase(i);
            return {};
        }
    }
    return Error::not_found();
}

bool GameEvents::game_readable() {
    u64 base = link::game_base();
    if (base != readable_base_) {
        readable_base_ = base;
        // Only a yes is tested again when the game's base changes. A no stays, so the message
        // isn't written at each tick.
        if (readable_ == Readable::yes) readable_ = Readable::untested;
    }
    if (readable_ == Readable::untested) {
        if (const engine::EventRow* missing = game_.first_missing()) {
            log::write(game_not_readable, missing->reads, missing->export_name);
            readable_ = Readable::no;
        } else {
            readable_ = Readable::yes;
        }
    }
    return readable_ == Readable::yes;
}

void GameEvents::tick(u64 now, ModContext& context, Profiler& profiler) {
    if (handlers_.empty()) {
        // Whoever listens first gets a fresh baseline.
        previous_ = {};
        reached_ = {};
        inside_.clear();
    } else if (!sampled_ || now - sampled_at_ >= sample_interval_ms || now < sampled_at_) {
        if (game_readable()) sample_player(now, context, profiler);
    }
    // Entity scans don't depend on `handlers_` and keep their own clock. A `now` behind the last
    // scan starts one at once, as it does for the player sample.
    if (watched_kinds_ != 0 &&
        (!scanned_ || now - scanned_at_ >= entity_scan_interval_ms || now < scanned_at_)) {
        if (game_readable()) scan_entities(now, context, profiler);
    }
}

void GameEvents::sample_player(u64 now, ModContext& context, Profiler& profiler) {
    sampled_ = true;
    sampled_at_ = now;
    PlayerSample next = take_sample(game_);
    // A loading screen makes no events; the player afterwards is compared with the one before.
    if (!next.present()) {
        // With nothing earlier to keep, a sample without a player becomes the baseline, so that
        // the player's arrival can be reported later.
        if (previous_.validity == PlayerSample::Validity::None) previous_ = next;
        return;
    }
    produced_.clear();
    // The first sample only sets the baseline. A zone the player already stands in is reported as
    // entered at the second one.
    if (previous_.validity != PlayerSample::Validity::None) {
        derive_events(previous_, next, reached_, produced_);
        check_zones(zones_, next, inside_, produced_);
    }
    previous_ = next;
    for (const GameEvent& event : produced_) {
        Str name = game_event_name(event.kind);
        for (GameEventHandler& handler : handlers_) {
            ProfileScope timing(profiler, "event:", name);
            Status status = handler(context, event);
            if (!status) log::write(game_event_failed, name, status.error().text());
        }
    }
    produced_.clear();
}

void GameEvents::scan_kind(EntityKind kind) {
    KindWatch& watch = kinds_[usize(kind)];
    scan_.clear();
    refs_.clear();
    engine::pool_entities(kind, refs_);
    // Records come in address order, as the last scan's list is kept: an entity still in the
    // same record with the same identity bits keeps the script handle asked for before.
    usize known = 0;
    for (const EntityRef& ref : refs_) {
        while (known < watch.seen.size() && watch.seen[known].entity.address < ref.address) ++known;
        if (known < watch.seen.size() && watch.seen[known].entity.address == ref.address &&
            watch.seen[known].pool_handle == ref.pool_handle) {
            // The model 0 is filled in by merge_scan() from the last list, so an entity that stays
            // isn't read again.
            scan_.push(SeenEntity{watch.seen[known].entity, 0, ref.pool_handle});
            continue;
        }
        Result<ScriptHandle> handle = engine::script_handle(ref);
        // An entity skipped here counts as created in the later scan that gets its handle.
        if (!handle) continue; // no handle, nothing a mod could act on
        scan_.push(SeenEntity{GameEntity{ref.address, handle.value(), kind}, 0, ref.pool_handle});
    }
    // Both merge_scan() and the walk over `watch.seen` in the next scan need this order.
    sort_scan(scan_);
    auto read_model = [this](const GameEntity& e) {
        return game_.get<engine::EventEntry::model_identity>()(e.address);
    };
    if (!watch.scanned) {
        // What exists when the watch starts is the baseline, not news.
        watch.scanned = true;
        // merge_scan(), which reads models otherwise, is skipped here, and a removed handler is
        // later given the stored model.
        for (SeenEntity& seen : scan_) seen.model = read_model(seen.entity);
    } else {
        merge_scan(watch.seen, scan_, read_model, created_, removed_);
    }
    // The new list becomes the one to compare with; the old one lands in `scan_`, which the next
    // scan clears before use.
    std::swap(watch.seen, scan_);
}

void GameEvents::scan_entities(u64 now, ModContext& context, Profiler& profiler) {
    scanned_ = true;
    scanned_at_ = now;
    // Cleared once for all kinds, because scan_kind() appends to both lists.
    created_.clear();
    removed_.clear();
    for (usize k = 0; k < entity_kind_count; ++k)
        if (watched_kinds_ & (1u << k)) scan_kind(EntityKind(k));
    // Created handlers run before removed ones for all kinds. A record taken over by an entity
    // with another handle therefore reports the new entity first, then the old one.
    for (const SeenEntity& seen : created_) {
        for (Created& c : created_handlers_) {
            if (c.kind != seen.entity.kind) continue;
            ProfileScope timing(profiler, "event:", "entity_created");
            Status status = c.handler(context, seen.entity);
            if (!status) log::write(created_failed, status.error().text());
        }
    }
    for (const SeenEntity& seen : removed_) {
        for (Removed& r : removed_handlers_) {
            if (r.kind != seen.entity.kind) continue;
            ProfileScope timing(profiler, "event:", "entity_removed");
            // The model comes from the last list, since the entity itself may be gone and can't be
            // relied on for a read.
            Status status = r.handler(context, seen.entity, seen.model);
            if (!status) log::write(removed_failed, status.error().text());
        }
    }
}

} // namespace mirel::events
