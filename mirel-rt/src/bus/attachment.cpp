/*
 * Joins a memory block shared by several mods, takes one slot in it and passes exports, events and
 * control words through it. attach() comes first: it finds or creates the block, claims the slot,
 * publishes the exports and sets the event cursor to the current head. Slot claims, exports,
 * events and prompt records change under the lock in the block's header, while single words such
 * as heartbeats and forwarded buttons go without it. A null block_ means the mod runs alone.
 * detach() gives the exports, held keys and prompts back but leaves the slot's name and
 * generation.
 */
#include "bus/attachment.h"

#include "bus/text_field.h"
#include "log/log.h"
#include "sys/link.h"

namespace mirel::bus {
namespace {

// Each round sleeps 1 ms, so a creator gets about 50 ms or more to finish.
constexpr u32 creator_waits = 50;
constexpr u64 forwarded_fresh_ms = 251;
constexpr u64 low_48_bits = (u64{1} << 48) - 1;

constexpr Str alone_text = "events and exports stay inside this mod";

// The region must start exactly at the address and span the whole block. Guard pages are refused
// because touching one raises an exception.
bool usable_region(const win32::MemoryRegion& region, u64 address) {
    return region.committed && !(region.protection & page_guard) &&
           (region.protection & writable_protection) && region.base == address &&
           region.size >= block_size;
}

// Waits for a block another mod is still creating; null when the memory holds something
// else, a layout this module can't read, or a creator that never finished.
Block* wait_for_creator(const Platform& platform, Block* block) {
    for (u32 round = 0; round < creator_waits; ++round) {
        u64 magic = load(block->header.magic);
        u32 ready = load(block->header.ready);
        // Magic 0 is a block not yet marked, and our magic without ready is a header still being
        // filled in. Any other magic ends the wait at once, and the version is read only after
        // ready is 1.
        if (magic == 0 || (magic == bus_magic && ready != 1)) {
            platform.sleep_ms(1);
            continue;
        }
        if (magic != bus_magic) return nullptr;
        return load(block->header.version) == layout_version ? block : nullptr;
    }
    return nullptr;
}

void clear_held_keys(Block& block, u32 slot) {
    // The held-keys area has a magic of its own, so its words are left alone unless that magic
    // says they are held keys.
    if (__atomic_load_n(&block.held_keys_magic, __ATOMIC_ACQUIRE) != held_keys_magic) return;
    for (u64& word : block.held_keys[slot].keys) __atomic_store_n(&word, 0, __ATOMIC_RELEASE);
}

} // namespace

Str ReceivedEvent::name() const {
    return read_field(entry_.name);
}

Str ReceivedEvent::sender() const {
    return read_field(sender_);
}

usize ReceivedEvent::payload_size() const {
    // The length was copied from shared memory, so it is capped to keep readers inside the payload
    // array.
    return entry_.payload_length < payload_width ? entry_.payload_length : payload_width;
}

Block* Attachment::find_block(const Platform& platform) {
    for (usize i = 0; i < platform.candidate_count; ++i) {
        u64 address = platform.candidates[i];
        if (platform.reserve(address, block_size) == address) {
            // Fresh zeroed memory of our own: the header last of all, the ready flag after it.
            Block* block = reinterpret_cast<Block*>(address);
            store(block->header.magic, bus_magic);
            block->header.version = layout_version;
            block->header.size = block_size;
            block->header.event_head = first_event;
            // A mod that arrives earlier waits in wait_for_creator, so version, size and
            // event_head must be in place before this store.
            store(block->header.ready, 1);
            return block;
        }
        Optional<win32::MemoryRegion> region = platform.query(address);
        if (!region || !usable_region(region.value(), address)) continue;
        if (Block* block = wait_for_creator(platform, reinterpret_cast<Block*>(address)))
            return block;
    }
    return nullptr;
}

bool Attachment::claim_slot(const AttachRequest& request, Optional<u32>& other_copy) {
    Str name = bus_name();
    // One lock covers both the search and the claim; otherwise two mods could pick the same free
    // slot.
    LockGuard lock(&block_->header.lock);
    Optional<u32> chosen;
    // The slot an earlier run of this mod left, unless a live copy of the same mod holds it:
    // two copies sharing one slot would mix their heartbeats, exports and events.
    for (u32 i = 0; i < slot_count && !chosen; ++i) {
        Slot& slot = block_->slots[i];
        if (slot.generation == 0 || read_field(slot.name) != name) continue;
        if (alive(load(slot.heartbeat), request.now)) {
            if (!other_copy) other_copy = i;
        } else {
            chosen = i;
        }
    }
    // Only slots with generation 0 are taken here. A dead slot under another name stays reserved
    // for that mod's next run.
    for (u32 i = 0; i < slot_count && !chosen; ++i)
        if (block_->slots[i].generation == 0) chosen = i;
    if (!chosen) return false;

    slot_ = chosen.value();
    Slot& slot = block_->slots[slot_];
    write_field(slot.name, name);
    write_field(slot.version, request.version);
    generation_ = slot.generation + 1;
    // Generation 0 marks a slot that was never claimed, so a count that wraps from 0xFFFFFFFF goes
    // on to 1.
    if (generation_ == 0) generation_ = 1;
    slot.generation = generation_;
    // Written before the lock is released, so a second copy of this mod finds the slot alive and
    // goes elsewhere.
    store(slot.heartbeat, request.now);
    store(slot.entry, request.entry);
    return true;
}

bool Attachment::attach(const Platform& platform, const AttachRequest& request) {
    if (!platform.available()) {
        log::write("bus: not available (NoImports); {}", alone_text);
        return false;
    }
    block_ = find_block(platform);
    if (!block_) {
        log::write("bus: not available (NoAddress); {}", alone_text);
        return false;
    }
    // The name is cut before claim_slot, which compares it with the names stored in the slots.
    Str name = cut_at_character(request.bus_name, name_width - 1);
    __builtin_memcpy(name_, name.data(), name.size());
    name_size_ = name.size();

    Optional<u32> other_copy;
    if (!claim_slot(request, other_copy)) {
        // Back to null, so that later calls treat this mod as unattached.
        block_ = nullptr;
        log::write("bus: every mod slot is taken; {}", alone_text);
        return false;
    }
    if (other_copy)
        log::write("bus: another copy of `{}` runs in mod slot {}; this copy takes mod slot {}",
                   bus_name(), other_copy.value(), slot_);
    // An earlier run that ended without detach() may have left keys marked as held in this slot.
    clear_held_keys(*block_, slot_);

    usize published = publish(request.exports, request.export_count);
    if (published < request.export_count)
        log::write("bus: only {} of {} exports fit", published, request.export_count);

    Listing listing;
    listing.take(*block_, request.now);
    usize others = 0;
    for (const ModView& mod : listing.mods())
        if (mod.alive && mod.name != bus_name()) ++others;
    log::write("bus: at {:#x}, mod slot {} (generation {}), {} export(s); {} other mod(s) running",
               reinterpret_cast<u64>(block_), slot_, generation_, published, others);

    // Only events posted from now on are this mod's to read.
    LockGuard lock(&block_->header.lock);
    cursor_ = block_->header.event_head;
    return true;
}

usize Attachment::publish(const ExportSpec* exports, usize count) {
    if (!block_) return 0;
    // Owners are slot numbers plus one, so slot 0 writes 1 and owner 0 can mean a free entry.
    u16 owner = u16(slot_ + 1);
    LockGuard lock(&block_->header.lock);
    // Old entries go first, so their room can be reused, and a call with count 0 simply withdraws
    // everything.
    for (ExportEntry& entry : block_->exports)
        if (entry.owner == owner) __builtin_memset(&entry, 0, sizeof(entry));
    usize written = 0, next = 0;
    for (; written < count; ++written) {
        while (next < export_count && block_->exports[next].owner != 0) ++next;
        if (next == export_count) break;
        ExportEntry& entry = block_->exports[next];
        __builtin_memset(&entry, 0, sizeof(entry));
        entry.kind = exports[written].kind;
        write_field(entry.name, exports[written].name);
        write_field(entry.value, exports[written].value);
        // A nonzero owner marks the entry as taken, which also makes the search above step past it
        // for the next export.
        entry.owner = owner;
    }
    return written;
}

void Attachment::read_events(Vec<ReceivedEvent>& out) {
    out.clear();
    if (!block_) return;
    u64 lost = 0;
    {
        LockGuard lock(&block_->header.lock);
        u64 head = block_->header.event_head;
        if (head == cursor_) return;
        u64 start = cursor_;
        // A head behind the cursor is no state a writer makes; read nothing and follow it.
        if (head < cursor_) start = head;
        // The ring keeps the last event_count events. With a ring of 8, a cursor at 10 and a head
        // at 30, 12 events are lost and reading starts at 22.
        if (head - start > event_count) {
            lost = head - event_count - start;
            start = head - event_count;
        }
        // Nothing allocates while the lock is held.
        out.reserve(usize(head - start));
        for (u64 s = start; s < head; ++s) {
            const EventEntry& entry = block_->events[s % event_count];
            // Overwritten by a newer event since: skipped, as its newer self is read in turn.
            if (entry.sequence != s) continue;
            ReceivedEvent event;
            __builtin_memcpy(&event.entry_, &entry, sizeof(entry));
            __builtin_memset(event.sender_, 0, sizeof(event.sender_));
            // The sender number comes from shared memory, so it is checked before indexing; out of
            // range, the sender name stays empty.
            if (entry.sender >= 1 && entry.sender <= slot_count)
                __builtin_memcpy(event.sender_, block_->slots[entry.sender - 1].name, name_width);
            out.push(event);
        }
        cursor_ = head;
    }
    if (lost)
        log::write("events: {} event(s) from other mods were overwritten before this mod read them",
                   lost);
}

Status Attachment::post_event(Str name, const u8* payload, usize size) {
    // Checked before block_, so an oversized payload fails even when the mod runs alone, while a
    // fitting one is then dropped with success.
    if (size > payload_width) return Error::invalid_argument(payload_too_long_text);
    if (!block_) return {};
    LockGuard lock(&block_->header.lock);
    u64 s = block_->header.event_head;
    EventEntry& entry = block_->events[s % event_count];
    // Clearing the entry keeps bytes of the overwritten event from showing behind a shorter name
    // or payload.
    __builtin_memset(&entry, 0, sizeof(entry));
    entry.sender = u16(slot_ + 1);
    entry.payload_length = u16(size);
    write_field(entry.name, name);
    if (size) __builtin_memcpy(entry.payload, payload, size);
    entry.sequence = s;
    // The head moves only once the entry is complete, and its old value is the sequence
    // read_events() checks for.
    block_->header.event_head = s + 1;
    return {};
}

bool Attachment::move_menu_export_first() {
    if (!block_) return false;
    u16 owner = u16(slot_ + 1);
    LockGuard lock(&block_->header.lock);
    ExportEntry* first = nullptr;
    for (ExportEntry& entry : block_->exports) {
        if (entry.owner < 1 || entry.owner > slot_count || entry.kind != menu_kind) continue;
        // The first menu export of any mod is remembered, and ours trades places with it. If ours
        // is already first, nothing moves; entries in between keep their places.
        if (!first) first = &entry;
        if (entry.owner != owner) continue;
        if (&entry == first) return false;
        ExportEntry swapped = *first;
        *first = entry;
        entry = swapped;
        return true;
    }
    return false;
}

void Attachment::set_entry(u64 entry) {
    if (block_) store(block_->slots[slot_].entry, entry);
}

void Attachment::raise_controls_held_until(u64 until) {
    if (!block_) return;
    u64& field = block_->header.controls_held_until;
    u64 seen = __atomic_load_n(&field, __ATOMIC_ACQUIRE);
    // A failed exchange reloads `seen`, so the loop ends once our time is stored or another mod
    // has stored one at least as late.
    while (seen < until && !__atomic_compare_exchange_n(&field, &seen, until, true,
                                                        __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE)) {}
}

u16 Attachment::forwarded_buttons(u64 now) const {
    if (!block_) return 0;
    u64 state = load(block_->header.forwarded_pad);
    if (state == 0) return 0;
    // The upper 48 bits hold the time and the lower 16 the buttons. Buttons written at 1000 still
    // count at 1250 and read as 0 from 1251 on.
    u64 written = state >> 16, mine = now & low_48_bits;
    // A writer's clock a little ahead of ours is fresh, like a heartbeat.
    if (written <= mine && mine - written >= forwarded_fresh_ms) return 0;
    return u16(state & 0xFFFF);
}

void Attachment::forward_buttons(u64 now, u16 buttons) {
    if (block_) store(block_->header.forwarded_pad, (now & low_48_bits) << 16 | buttons);
}

HeldKeys* Attachment::held_keys() {
    if (!block_) return nullptr;
    u64 expected = 0;
    if (__atomic_load_n(&block_->held_keys_magic, __ATOMIC_ACQUIRE) == held_keys_magic)
        return &block_->held_keys[slot_];
    // Only an area with magic 0 is claimed. The result is ignored because the reload below also
    // accepts another mod having set the same magic first.
    __atomic_compare_exchange_n(&block_->held_keys_magic, &expected, held_keys_magic, false,
                                __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE);
    if (__atomic_load_n(&block_->held_keys_magic, __ATOMIC_ACQUIRE) != held_keys_magic)
        return nullptr;
    return &block_->held_keys[slot_];
}

void Attachment::free_prompts() {
    // Needs a joined block, which detach() checks. Prompt magic 0 means the area was not set up,
    // so it is cleared and marked; with a foreign magic it is left untouched.
    u16 owner = u16(slot_ + 1);
    LockGuard lock(&block_->header.lock);
    if (block_->prompt_magic == 0) {
        __builtin_memset(block_->prompts, 0, sizeof(block_->prompts));
        block_->prompt_magic = prompt_magic;
    }
    if (block_->prompt_magic != prompt_magic) return;
    for (PromptRecord& record : block_->prompts)
        if (record.owner == owner) record.owner = 0;
}

void Attachment::detach() {
    if (!block_) return;
    // Everything is withdrawn while the slot still counts as ours. block_ stays set afterwards, so
    // a later heartbeat() would make the slot look alive again.
    publish(nullptr, 0);
    clear_held_keys(*block_, slot_);
    free_prompts();
    // A stopped heartbeat reads as long dead at once, so that a hot reload within the five
    // seconds gets this slot back instead of taking a new one.
    store(block_->slots[slot_].heartbeat, 0);
}

} // namespace mirel::bus
