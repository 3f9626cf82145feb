#include "registry/action_registry.h"

namespace mirel {

Optional<u32> ActionRegistry::find(Str action_name) const {
    for (usize i = 0; i < actions_.size(); ++i)
        if (actions_[i].name == action_name) return u32(i);
    return {};
}

void ActionRegistry::fire(u32 index) {
    for (u32 fired : fired_)
        if (fired == index) return;
    fired_.push(index);
}

void ActionRegistry::dispatch(ModContext& context) {
    for (u32 index : fired_) {
        Action& action = actions_[index];
        Status status = action.handler(context);
        if (!status) log::write("action `{}` failed: {}", action.name, status.error().text());
    }
    fired_.clear();
}

} // namespace mirel
