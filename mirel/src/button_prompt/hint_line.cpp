/*
 * Builds the hint line in two steps: take() filters and sorts pointers to the live records, then
 * compose_line() walks that order and writes the text. take() copies no record, so the array given
 * to it must stay in place and unchanged for as long as the LiveRecords is read.
 */
#include "button_prompt/hint_line.h"

namespace mirel::button_prompt {
namespace {

constexpr Str between_prompts = "   ";

// Whether `a` goes before `b` in the line.
bool before(const bus::PromptRecord& a, const bus::PromptRecord& b) {
    if (record_order(a) != record_order(b)) return record_order(a) > record_order(b);
    return record_button(a) < record_button(b);
}

} // namespace

void LiveRecords::take(const bus::PromptRecord (&records)[bus::prompt_count], u64 now) {
    count_ = 0;
    for (const bus::PromptRecord& record : records) {
        if (!live(record, now)) continue;
        // Insertion keeps equal records in board order.
        usize at = count_++;
        while (at > 0 && before(record, *listed_[at - 1])) {
            listed_[at] = listed_[at - 1];
            --at;
        }
        listed_[at] = &record;
    }
}

u16 LiveRecords::lowest_owner() const {
    // 0 stands for none found yet, so it is also the answer for an empty list.
    u16 lowest = 0;
    for (usize i = 0; i < count_; ++i)
        if (lowest == 0 || listed_[i]->owner < lowest) lowest = listed_[i]->owner;
    return lowest;
}

void compose_line(String& out, const LiveRecords& records, bool keyboard_last, PromptStyle style) {
    out.clear();
    for (usize i = 0; i < records.size(); ++i) {
        const bus::PromptRecord& record = records[i];
        u8 button = record_button(record);
        if (!shows_a_button(button)) continue;
        // Tested on the text, not on `i`, so that a skipped first record leaves no leading gap.
        if (!out.empty()) out.append(between_prompts);
        Str key = record_key_label(record);
        if (keyboard_last && !key.empty()) {
            out.push('[');
            out.append(key);
            out.push(']');
        } else {
            out.push('(');
            // The button byte is one above the PadButton value: byte 1 gives PadButton(0).
            out.append(pad::prompt_label(PadButton(button - 1), style));
            out.push(')');
        }
        out.push(' ');
        out.append(record_text(record));
    }
}

} // namespace mirel::button_prompt
