// The prompt board every framework mod shares: a magic, then 16 records naming a button, what
// it does and until when. On the bus it is the block's prompt area, taken under the bus lock;
// a mod without the bus keeps a private one. Each record:
//
//   owner (bus slot + 1, 1 on a private board; 0 free), button (1 to 14 the `PadButton` + 1,
//   anything else shown nowhere), order, expiry (tick time), text (48 bytes), key label (24)
#pragma once

#include "bus/layout.h"
#include "mirel/pad_button.h"
#include "sys/result.h"
#include "sys/str.h"

namespace mirel::button_prompt {

// The board's memory, as the bus block lays its prompt area out.
struct BoardMemory {
    u64 magic;
    bus::PromptRecord records[bus::prompt_count];
};
static_assert(sizeof(BoardMemory) == 8 + 16 * 88);

// What a mod writes into a record, besides its owner and expiry.
struct RecordContent {
    u8 button; // the button byte: `PadButton` + 1
    u8 order;
    Str text;
    Str key_label;
};

// The record's fields, read from a copy.
u8 record_button(const bus::PromptRecord& record);
u8 record_order(const bus::PromptRecord& record);
Str record_text(const bus::PromptRecord& record);
Str record_key_label(const bus::PromptRecord& record);
constexpr u8 button_byte(PadButton button) {
    return u8(u8(button) + 1);
}
// A button byte of 1 to 14 names a button; any other is listed but not shown.
inline bool shows_a_button(u8 byte) {
    return byte >= 1 && byte <= 14;
}
inline bool live(const bus::PromptRecord& record, u64 now) {
    return record.owner != 0 && now < record.until;
}

inline constexpr Str board_full_text = "every record of the prompt board holds a live prompt";
inline constexpr Str foreign_board_text = "the prompt board's memory holds something else";

// One board and the lock it is taken under (none for a private board).
class Board {
  public:
    Board(BoardMemory* memory, u64* lock) : memory_(memory), lock_(lock) {}

    // The records as they are now, copied under the lock. False, and nothing copied, when the
    // memory holds another magic than the board's; a magic of 0 is a board not yet used, set
    // up here.
    bool copy(bus::PromptRecord (&out)[bus::prompt_count]);
    // Writes `content` into `owner`'s record of the same content, or else into a free record
    // or one no longer live, and makes it live until `expiry`.
    Status post(u16 owner, const RecordContent& content, u64 expiry, u64 now);
    // Frees `owner`'s records of that content.
    void withdraw(u16 owner, const RecordContent& content);
    // Frees every record of `owner`.
    void free_all(u16 owner);

  private:
    // Under the lock: whether the memory is a board, set up first when its magic is 0.
    bool usable();

    BoardMemory* memory_;
    u64* lock_;
};

} // namespace mirel::button_prompt
