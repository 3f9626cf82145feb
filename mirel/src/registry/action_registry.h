// The mod's actions in registration order (the index identifies an action everywhere) and
// the list of those fired in this tick.
#pragma once

#include "mirel/mod.h"

namespace mirel {

class ActionRegistry {
  public:
    ActionRegistry() = default;
    explicit ActionRegistry(Vec<Action> actions) : actions_(std::move(actions)) {}

    usize size() const { return actions_.size(); }
    Str name(u32 index) const { return actions_[index].name.view(); }
    // The index of the action with exactly this name.
    Optional<u32> find(Str action_name) const;

    // Adds the action to this tick's fired list unless it is there already.
    void fire(u32 index);
    bool has_fired() const { return !fired_.empty(); }
    // Runs every fired action once, in the order they fired, and empties the list; a failure
    // is logged as "action `{name}` failed: {error}".
    void dispatch(ModContext& context);

  private:
    Vec<Action> actions_;
    // Kept between ticks so that an idle tick allocates nothing.
    Vec<u32> fired_;
};

} // namespace mirel
