#include "engine/game_functions.h"

#include "command/native_call.h"
#include "engine/fixed_build.h"

namespace mirel::engine {
namespace {

using StatReferenceFunction = void(MIREL_MSABI*)(const void* key, StatReference* out);
using StatWriteIntFunction = u8(MIREL_MSABI*)(const StatReference* reference, i32 value);
using StatWriteFloatFunction = void(MIREL_MSABI*)(const StatReference* reference, float value,
                                                  i32 one);
using PedFlagFunction = void(MIREL_MSABI*)(u64 ped, u32 flag, u32 on);

// A script function at a fixed address is called like a table entry that may be absent.
NativeEntry fixed_native(u32 relative) {
    u64 address = fixed_address(relative);
    return NativeEntry{address != 0, address};
}

} // namespace

bool stat_exists(const void* key) {
    return command::get_bool(fixed_native(fixed::stat_exists), NativeArgs(key)).value_or(false);
}

Optional<i32> stat_read_int(const void* key) {
    i32 value = 0;
    Optional<bool> ok = command::get_bool(fixed_native(fixed::stat_read_int),
                                          NativeArgs(key, static_cast<void*>(&value)));
    if (!ok.value_or(false)) return {};
    return value;
}

Optional<float> stat_read_float(const void* key) {
    float value = 0;
    Optional<bool> ok = command::get_bool(fixed_native(fixed::stat_read_float),
                                          NativeArgs(key, static_cast<void*>(&value)));
    if (!ok.value_or(false)) return {};
    return value;
}

Optional<StatReference> stat_reference(const void* key) {
    u64 function = fixed_address(fixed::stat_reference);
    if (function == 0) return {};
    StatReference reference;
    reinterpret_cast<StatReferenceFunction>(function)(key, &reference);
    return reference;
}

Optional<bool> stat_write_int(const StatReference& reference, i32 value) {
    u64 function = fixed_address(fixed::stat_write_int);
    if (function == 0) return {};
    return reinterpret_cast<StatWriteIntFunction>(function)(&reference, value) != 0;
}

void stat_write_float(const StatReference& reference, float value) {
    if (u64 function = fixed_address(fixed::stat_write_float))
        reinterpret_cast<StatWriteFloatFunction>(function)(&reference, value, 1);
}

Result<Optional<u32>> max_health(const EntityRef& entity) {
    ScriptHandle handle = MIREL_TRY(script_handle(entity));
    return command::get_uint(fixed_native(fixed::max_health), NativeArgs(handle));
}

Status set_health(const EntityRef& entity, i32 health) {
    if (health < 0) return Error::invalid_argument(negative_health);
    ScriptHandle handle = MIREL_TRY(script_handle(entity));
    command::call_setter(fixed_native(fixed::set_health), NativeArgs(handle, health, 0, 0, 0, 0));
    return {};
}

void set_shooting_ability(ScriptHandle entity, i32 level) {
    command::call_setter(fixed_native(fixed::set_shooting_ability), NativeArgs(entity, level));
}

void set_ped_config_flag(u64 ped, u32 flag, bool on) {
    if (u64 function = fixed_address(fixed::set_ped_flag))
        reinterpret_cast<PedFlagFunction>(function)(ped, flag, on ? 1 : 0);
}

} // namespace mirel::engine
