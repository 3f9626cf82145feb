// The game's script functions a mod calls. The mod declares each in its own source, one row
// per function: its name, its hash and what it takes and returns. The runtime finds them all in
// the game's code once, on the first call, and the rows themselves name them in the calls:
//
//     constexpr mirel::ScriptFunction stamina_get = {
//         "stamina_get", 0x49EC11AA34BD501D, mirel::ScriptType::Float32,
//         {mirel::ScriptType::Handle}};
//     mod.use_script_functions({&stamina_get});                        // in the set-up
//     mirel::Result<float> now = ctx.script().call_float(stamina_get, mirel::NativeArgs(ped));
#pragma once

#include "mirel/native_args.h"
#include "mirel/result.h"

namespace mirel {

class ModContext;

enum class ScriptType : u8 {
    None, // in `returns`: the function answers nothing; in `takes`: the end of the arguments
    Int32,
    Uint32,
    Boolean,
    Float32,
    Handle, // a `ScriptHandle`, two argument slots
    Address,
};

inline constexpr usize max_script_arguments = 8;

struct ScriptFunction {
    Str name;
    u64 hash = 0;
    ScriptType returns = ScriptType::None;
    // In call order; the first `None` ends them.
    ScriptType takes[max_script_arguments] = {};

    // The argument slots a call fills: what `NativeArgs::count` must be.
    constexpr u64 argument_slots() const {
        u64 slots = 0;
        for (ScriptType type : takes) {
            if (type == ScriptType::None) break;
            slots += type == ScriptType::Handle ? 2 : 1;
        }
        return slots;
    }
};

// Calls of the mod's declared script functions, through `ctx.script()`. Every call fails with
// `NotFound` for a row the mod did not declare, `Unsupported` naming the function when the game
// has no handler for its hash, and `InvalidArgument` when the arguments fill other slots than
// the row takes or the call asks for another result than the row returns.
class ScriptOps {
  public:
    // Whether the game has the function (false too for a row the mod did not declare).
    bool found(const ScriptFunction& function);
    // For functions that answer nothing.
    Status call(const ScriptFunction& function, const NativeArgs& args);
    Result<i32> call_int(const ScriptFunction& function, const NativeArgs& args);
    Result<u32> call_uint(const ScriptFunction& function, const NativeArgs& args);
    Result<bool> call_bool(const ScriptFunction& function, const NativeArgs& args);
    Result<float> call_float(const ScriptFunction& function, const NativeArgs& args);

  private:
    friend class ModContext;
    explicit ScriptOps(ModContext& context) : context_(context) {}
    ModContext& context_;
};

} // namespace mirel
