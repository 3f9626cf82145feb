#include "runtime/runtime.h"

#include "runtime/action_queue.h"
#include "runtime/module_state.h"

namespace mirel {
namespace {

Optional<Str> last_value(const Vec<ConfigEntry>& entries, Str key) {
    for (usize i = entries.size(); i > 0; --i)
        if (entries[i - 1].key() == key) return entries[i - 1].value();
    return {};
}

} // namespace

Runtime::Runtime(RuntimeSettings settings, SpeechSettings speech, StartMode mode, u32 home_thread,
                 ModDefinition&& mod)
    : settings_(std::move(settings)), profiler_(settings_.profile_actions, settings_.profile_ms),
      speech_(speech), mod_name_(std::move(mod.name_)), config_(std::move(mod.config_)),
      actions_(std::move(mod.actions_)), start_hooks_(std::move(mod.start_hooks_)),
      unload_hooks_(std::move(mod.unload_hooks_)), store_(mod_name_.view()), start_mode_(mode),
      home_thread_(home_thread) {}

Optional<Str> Runtime::setting(Str key) const {
    return last_value(config_, key);
}

void Runtime::run_hooks_once(Vec<Hook>& hooks, u64 now, Str kind) {
    Vec<Hook> taken = hooks.take();
    ModContext context(*this, now);
    for (Hook& hook : taken) {
        Status status = hook(context);
        if (!status) log::write("{} hook failed: {}", kind, status.error().text());
        hook = Hook();
    }
}

Optional<Str> ModDefinition::setting(Str key) const {
    return last_value(config_, key);
}

Str ModContext::mod_name() const {
    return runtime_.mod_name();
}

Optional<Str> ModContext::setting(Str key) const {
    return runtime_.setting(key);
}

Status ModContext::queue_action(Str name) {
    if (!runtime_.find_action(name)) return Error::not_found();
    return module_state().queue.push(name);
}

} // namespace mirel
