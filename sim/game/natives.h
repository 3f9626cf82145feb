// The stand-in game's script functions and plain functions, acting on the current model.
#pragma once

#include "game/model.h"
#include "host/link_layout.h"

#include <array>
#include <cstdint>
#include <vector>

namespace sim::game {

// What a generated handler jumps to: the handler's only argument is the call context.
using Dispatcher = void(SIM_MSABI*)(void* context);

// The natives the mod finds by hash, in the mod's order.
struct NativeInfo {
    std::uint64_t hash;
    const char* name;
    Dispatcher dispatch;
};
inline constexpr int native_count = 17;
const std::array<NativeInfo, native_count>& natives();
// A handler that accepts any call and does nothing, for generated decoys.
Dispatcher no_op_dispatcher();

// Functions at fixed relative addresses of the measured build.
// A plain function may begin with the game's own first instructions (which the mod compares
// with the measured build's): they run, `undo` restores the stack, and the thunk follows.
struct FixedFunction {
    std::uint32_t relative;
    const char* name;
    void* target;
    std::vector<unsigned char> prologue = {};
    std::vector<unsigned char> undo = {};
};
inline constexpr int fixed_function_count = 17;
const std::array<FixedFunction, fixed_function_count>& fixed_functions();

// The model the game's functions act on (one game image at a time).
void set_current_model(GameModel* model);
GameModel* current_model();

} // namespace sim::game
