// One configuration entry: the full dotted lower-case key and the value's text.
#pragma once

#include "mirel/fatal.h"
#include "mirel/string.h"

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

// 24 bytes: a settings file of a million short lines holds a million of these, so the key
// and the value are one run of text in the block, named by where it starts and two lengths.
class ConfigEntry {
  public:
    // Copies both texts into a block of the entry's own.
    ConfigEntry(Str key, Str value);
    // `key` and `value` lie back to back in `text`.
    ConfigEntry(Str key, Str value, EntryText text)
        : text_(static_cast<EntryText&&>(text)), start_(key.data()), key_size_(u32(key.size())),
          value_size_(u32(value.size())) {
        MIREL_CHECK(value.empty() || value.data() == key.data() + key.size(),
                    "config entry texts apart");
    }

    Str key() const { return Str(start_, key_size_); }
    Str value() const { return Str(start_ + key_size_, value_size_); }

    ConfigEntry clone() const { return ConfigEntry(key(), value(), text_.share()); }

  private:
    EntryText text_; // what key and value point into
    const char* start_;
    u32 key_size_;
    u32 value_size_;
};
static_assert(sizeof(ConfigEntry) == 24);

} // namespace mirel
