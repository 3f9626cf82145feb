// The one hint line every mod's live prompts share:
//
//   (A) Open the door   (Y) Call a taxi        after the controller
//   [F] Open the door   (Y) Call a taxi        after the keyboard, for a prompt with a key label
#pragma once

#include "button_prompt/board.h"
#include "pad/names.h"
#include "sys/string.h"

namespace mirel::button_prompt {

// The live records of a board copy in the line's order: higher order byte first, then lower
// button byte, then board order.
class LiveRecords {
  public:
    void take(const bus::PromptRecord (&records)[bus::prompt_count], u64 now);

    usize size() const { return count_; }
    bool empty() const { return count_ == 0; }
    const bus::PromptRecord& operator[](usize i) const { return *listed_[i]; }
    // The lowest owner among them: the mod that hands the line to the game.
    u16 lowest_owner() const;

  private:
    const bus::PromptRecord* listed_[bus::prompt_count] = {};
    usize count_ = 0;
};

// Replaces `out` with the line of `records`; records without a button are left out. Empty when
// none has one.
void compose_line(String& out, const LiveRecords& records, bool keyboard_last, PromptStyle style);

} // namespace mirel::button_prompt
