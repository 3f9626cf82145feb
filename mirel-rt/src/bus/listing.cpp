/*
 * Copies slots and used export entries out of the shared block under its lock, then builds the mod
 * and export views from that private copy. Names, versions and values in the views point into the
 * copy, so they hold only until the next `take` on the same listing. Liveness is settled once per
 * slot and shared by all of its exports.
 */
#include "bus/listing.h"

#include "bus/text_field.h"
#include "sys/link.h"

namespace mirel::bus {

void Listing::take(Block& block, u64 now) {
    copied_.clear();
    // Nothing allocates while the lock is held.
    copied_.reserve(export_count);
    {
        LockGuard lock(&block.header.lock);
        for (usize i = 0; i < slot_count; ++i) {
            const Slot& from = block.slots[i];
            Slot& to = slots_[i];
            __builtin_memcpy(to.name, from.name, sizeof(to.name));
            __builtin_memcpy(to.version, from.version, sizeof(to.version));
            to.generation = from.generation;
            // The owner writes these two without the lock.
            to.heartbeat = load(from.heartbeat);
            to.entry = load(from.entry);
        }
        for (usize i = 0; i < export_count; ++i) {
            const ExportEntry& entry = block.exports[i];
            // Skips free entries and owners beyond 64; the later lookups by `owner - 1` rely on
            // this range.
            if (entry.owner < 1 || entry.owner > slot_count) continue;
            copied_.push(CopiedExport{u32(i), entry});
        }
    }
    // Each slot's name is checked once, not once per export it owns.
    Str names[slot_count];
    bool living[slot_count];
    mods_.clear();
    for (usize i = 0; i < slot_count; ++i) {
        const Slot& slot = slots_[i];
        // An export whose owner's slot is free is still listed, with an empty owner name and not
        // alive.
        names[i] = slot.generation ? read_field(slot.name) : Str();
        living[i] = slot.generation && alive(slot.heartbeat, now);
        if (slot.generation == 0) continue;
        mods_.push(ModView{u32(i), names[i], read_field(slot.version), living[i]});
    }
    exports_.clear();
    exports_.reserve(copied_.size());
    for (const CopiedExport& copy : copied_) {
        // Owners are stored as slot index + 1, so owner 1 is slot 0.
        u32 owner = u32(copy.data.owner - 1);
        exports_.push(ExportView{copy.entry, owner, names[owner], copy.data.kind,
                                 read_field(copy.data.name), read_field(copy.data.value),
                                 living[owner]});
    }
}

} // namespace mirel::bus
