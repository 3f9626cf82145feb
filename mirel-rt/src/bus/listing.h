// A copy of the bus's mod slots and used export entries, taken under the bus lock and read
// afterwards without it. Its vectors keep their room, so a listing once a second allocates
// nothing after the first.
#pragma once

#include "bus/layout.h"
#include "sys/str.h"
#include "sys/vec.h"

namespace mirel::bus {

struct ModView {
    u32 slot;
    Str name;
    Str version;
    bool alive;
};

struct ExportView {
    u32 entry; // position in the export table
    u32 owner_slot;
    Str owner; // empty when the owner's slot is free
    u8 kind;
    Str name;
    Str value;
    bool alive; // the owner's slot is taken and its heartbeat fresh
};

class Listing {
  public:
    // Copies under the block's lock; `now` decides liveness.
    void take(Block& block, u64 now);

    const Vec<ModView>& mods() const { return mods_; }
    const Vec<ExportView>& exports() const { return exports_; }

  private:
    struct CopiedExport {
        u32 entry;
        ExportEntry data;
    };
    Slot slots_[slot_count] = {};
    Vec<CopiedExport> copied_;
    Vec<ModView> mods_;
    Vec<ExportView> exports_;
};

} // namespace mirel::bus
