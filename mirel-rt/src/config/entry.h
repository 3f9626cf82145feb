// One configuration entry: the full dotted lower-case key and the value's text.
#pragma once

#include "sys/fatal.h"
#include "sys/string.h"

namespace mirel {

// A counted reference to a block of text shared by many entries. The parser writes the keys
// and values of a whole text side by side into a few such blocks, so an entry costs no
// allocation of its own and moving entries between lists copies no text. The count is not
// atomic: the entries of one text are used on one thread at a time, like the list that
// holds them.
class EntryText {
  public:
    EntryText() = default;
    // A block with room for `capacity` bytes.
    static EntryText with_room(usize capacity);

    EntryText(const EntryText&) = delete;
    EntryText& operator=(const EntryText&) = delete;
    EntryText(EntryText&& other) noexcept : block_(other.block_) { other.block_ = nullptr; }
    EntryText& operator=(EntryText&& other) noexcept;
    ~EntryText() { drop(); }

    // Another reference to the same block.
    EntryText share() const {
        EntryText text;
        text.block_ = block_;
        if (block_) ++block_->references;
        return text;
    }

    // Writing, for whoever fills the block: the free room at its end, and taking the next
    // `count` bytes written there into the text, returned as a view that lives as long as
    // any reference to the block. Inline: the parser calls these for every entry.
    usize room() const { return block_ ? block_->capacity - block_->used : 0; }
    char* free_space() { return block_ ? block_->bytes() + block_->used : nullptr; }
    Str take(usize count) {
        MIREL_CHECK(count <= room(), "config text block overrun");
        if (count == 0) return Str();
        Str taken(block_->bytes() + block_->used, count);
        block_->used += count;
        return taken;
    }

  private:
    struct Block {
        usize references;
        usize capacity;
        usize used;
        char* bytes() { return reinterpret_cast<char*>(this + 1); }
    };
    void drop() {
        if (block_ && --block_->references == 0) release();
        block_ = nullptr;
    }
    void release();
    Block* block_ = nullptr;
};

struct ConfigEntry {
    Str key;
    Str value;
    EntryText text; // what key and value point into

    // Copies both texts into a block of the entry's own.
    ConfigEntry(Str key, Str value);
    // Views into `text`.
    ConfigEntry(Str key, Str value, EntryText text)
        : key(key), value(value), text(static_cast<EntryText&&>(text)) {}

    ConfigEntry clone() const { return ConfigEntry(key, value, text.share()); }
};

} // namespace mirel
