// This mod's place on the bus: joining the block, its slot and heartbeat, its exports, the
// events it posts and reads, the shared control words, and leaving at unload.
#pragma once

#include "bus/layout.h"
#include "bus/listing.h"
#include "bus/platform.h"
#include "sys/result.h"
#include "sys/str.h"
#include "sys/vec.h"

namespace mirel::bus {

struct ExportSpec {
    u8 kind;
    Str name;
    Str value;
};

// Export kinds the framework publishes itself.
inline constexpr u8 menu_kind = 3;
inline constexpr u8 pad_kind = 4;
inline constexpr u8 speech_kind = 5;

struct AttachRequest {
    Str bus_name;
    Str version;
    u64 entry;
    u64 now;
    const ExportSpec* exports;
    usize export_count;
};

// An event as it stood in the ring, copied out under the lock.
class ReceivedEvent {
  public:
    Str name() const;
    Str sender() const;
    const u8* payload() const { return entry_.payload; }
    usize payload_size() const;

  private:
    friend class Attachment;
    EventEntry entry_;
    char sender_[name_width];
};

inline constexpr Str payload_too_long_text = "an event's values take at most 448 bytes";

class Attachment {
  public:
    // Finds or makes the block and claims a slot, with the log lines of either outcome. False:
    // the mod runs alone for the life of this copy.
    bool attach(const Platform& platform, const AttachRequest& request);
    bool attached() const { return block_ != nullptr; }

    Block* block() const { return block_; }
    u32 slot() const { return slot_; }
    u32 generation() const { return generation_; }
    Str bus_name() const { return Str(name_, name_size_); }

    // The owner's plain store, without the lock.
    void heartbeat(u64 now) {
        if (block_) store(block_->slots[slot_].heartbeat, now);
    }

    // Replaces this mod's exports by `exports` in order; the number that found a free entry.
    usize publish(const ExportSpec* exports, usize count);

    void list(Listing& out, u64 now) const {
        if (block_) out.take(*block_, now);
    }

    // Events posted since the last read, oldest first; logs the ones overwritten unread.
    void read_events(Vec<ReceivedEvent>& out);
    Status post_event(Str name, const u8* payload, usize size);

    // Swaps this mod's first menu export with the table's first menu export, under the lock;
    // true when it moved.
    bool move_menu_export_first();

    // The entry address in the slot: withdrawn while unloading waits for calls to leave.
    void set_entry(u64 entry);
    u64 entry() const { return block_ ? load(block_->slots[slot_].entry) : 0; }

    // Controls held back by any mod's menu until this time; only ever raised.
    u64 controls_held_until() const {
        return block_ ? load(block_->header.controls_held_until) : 0;
    }
    void raise_controls_held_until(u64 until);
    // The controller buttons the menu host forwards, while younger than 251 ms.
    u16 forwarded_buttons(u64 now) const;
    void forward_buttons(u64 now, u16 buttons);

    // This slot's record of the held-keys area; null when the area belongs to someone else
    // (its magic is neither 0 nor ours) or the mod is not attached.
    HeldKeys* held_keys();

    // Withdraws the exports and frees the held-keys and prompt records; the slot keeps its name
    // and generation so that the next run of this mod takes it back.
    void detach();

  private:
    Block* find_block(const Platform& platform);
    // Under the lock; false when every slot is taken.
    bool claim_slot(const AttachRequest& request, Optional<u32>& other_copy);
    void free_prompts();

    Block* block_ = nullptr;
    u32 slot_ = 0;
    u32 generation_ = 0;
    u64 cursor_ = 0;
    char name_[name_width] = {};
    usize name_size_ = 0;
};

} // namespace mirel::bus
