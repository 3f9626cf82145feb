/*
 * Looks for one mod name among the bus's slots and turns its presence into a prompt style, keeping
 * the answer for a while so that frequent calls seldom take the bus lock.
 */
#include "button_prompt/label_style.h"

#include "bus/text_field.h"
#include "state/rt_state.h"
#include "sys/link.h"

namespace mirel::button_prompt {
namespace {

constexpr u64 decide_every_ms = 2000;

bool alive_on_bus(bus::Block& block, Str name, u64 now) {
    LockGuard lock(&block.header.lock);
    for (const bus::Slot& slot : block.slots)
        if (slot.generation != 0 && bus::alive(bus::load(slot.heartbeat), now) &&
            bus::read_field(slot.name) == name)
            return true;
    return false;
}

} // namespace

PromptStyle LabelStyle::current(u64 now) {
    bus::Attachment& bus = rt_state().bus;
    if (!bus.attached()) return style_;
    // A clock behind the last decision is a new one: decide again.
    if (decided_at_ != 0 && now >= decided_at_ && now - decided_at_ < decide_every_ms)
        return style_;
    // 0 means never decided, so a clock at 0 is stored as 1. A decision made at 5000 holds until
    // 6999; a call at 7000 looks again.
    decided_at_ = now ? now : 1;
    style_ = alive_on_bus(*bus.block(), playstation_style_mod, now) ? PromptStyle::PlayStation
                                                                    : PromptStyle::Default;
    return style_;
}

} // namespace mirel::button_prompt
