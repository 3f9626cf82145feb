// The script-function calls of the mod context: the runtime's table of the mod's rows.
#include "runtime/runtime.h"

namespace mirel {
namespace {

constexpr Error wrong_arguments =
    Error::invalid_argument("the arguments are not what the script function takes");
constexpr Error wrong_result =
    Error::invalid_argument("the call asks for another result than the script function gives");

// The function is looked up before anything is compared, so an undeclared row or one without a
// handler is reported as such even when the arguments are wrong too. Arguments are compared by
// slot count only, not by type, while the wanted result must equal the declared one: a row
// declared Uint32 is refused by `call_int`.
Result<NativeEntry> checked(script::ScriptTable& table, const ScriptFunction& function,
                            const NativeArgs& args, ScriptType wanted) {
    NativeEntry entry = MIREL_TRY(table.entry(function));
    if (args.count() != function.argument_slots()) return wrong_arguments;
    if (function.returns != wanted) return wrong_result;
    return entry;
}

} // namespace

// True only for a declared row whose handler the game has. Asking about a declared row can set off
// the table's one scan, but the script function itself is not called.
bool ScriptOps::found(const ScriptFunction& function) {
    return context_.runtime_.script_functions_.entry(function).ok();
}

Status ScriptOps::call(const ScriptFunction& function, const NativeArgs& args) {
    NativeEntry entry =
        MIREL_TRY(checked(context_.runtime_.script_functions_, function, args, ScriptType::None));
    // Reached only for rows declared with ScriptType::None, so there is no result to hand back.
    command::call_setter(entry, args);
    return {};
}

Result<i32> ScriptOps::call_int(const ScriptFunction& function, const NativeArgs& args) {
    NativeEntry entry =
        MIREL_TRY(checked(context_.runtime_.script_functions_, function, args, ScriptType::Int32));
    return command::get_int(entry, args).value();
}

Result<u32> ScriptOps::call_uint(const ScriptFunction& function, const NativeArgs& args) {
    NativeEntry entry =
        MIREL_TRY(checked(context_.runtime_.script_functions_, function, args, ScriptType::Uint32));
    return command::get_uint(entry, args).value();
}

Result<bool> ScriptOps::call_bool(const ScriptFunction& function, const NativeArgs& args) {
    NativeEntry entry = MIREL_TRY(
        checked(context_.runtime_.script_functions_, function, args, ScriptType::Boolean));
    return command::get_bool(entry, args).value();
}

Result<float> ScriptOps::call_float(const ScriptFunction& function, const NativeArgs& args) {
    NativeEntry entry = MIREL_TRY(
        checked(context_.runtime_.script_functions_, function, args, ScriptType::Float32));
    return command::get_float(entry, args).value();
}

} // namespace mirel
