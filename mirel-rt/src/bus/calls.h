// Calls between mods through the entry function each one publishes in its slot: the function's
// shape, its statuses, and the caller's side (finding the entry, checking it is still mapped,
// turning a status into an `Error`).
#pragma once

#include "bus/layout.h"
#include "bus/platform.h"
#include "bus/values.h"
#include "sys/result.h"

namespace mirel::bus {

using EntryFunction = i32(MIREL_MSABI*)(u32 op, const char* name, u64 name_length,
                                        const u8* arguments, u64 argument_length, u8* output,
                                        u64 output_capacity, u64* output_length);

// Op 3 queues an action of the called mod; every other op calls a command, and callers of
// this framework send 1.
inline constexpr u32 queue_action_op = 3;
inline constexpr u32 command_op = 1;

namespace status {
inline constexpr i32 done = 0;
inline constexpr i32 no_such_name = -1; // not UTF-8, or no such command
inline constexpr i32 busy = -2;
inline constexpr i32 failed = -3; // the output holds the command's error text
inline constexpr i32 not_running = -4;
inline constexpr i32 too_long = -5; // the result does not fit the output
inline constexpr i32 bad_arguments = -6;
} // namespace status

// The buffer a command's result is received in: room for a whole text value and more. A
// result that does not fit is not asked for again: the command has already run.
inline constexpr usize command_output_capacity = 0x20000;
// What a queued action answers in: nothing, so the smallest buffer.
inline constexpr usize queue_output_capacity = 16;

inline constexpr Str command_failed_text = "the other mod's command failed";
inline constexpr Str result_too_long_text = "the other mod's result is too long";
inline constexpr Str bad_result_text = "the other mod's result is not a valid value sequence";
inline constexpr Str unknown_status_text = "the other mod gave an unknown answer";

// The error a caller reports for a status other than `done`: `NoSuchExport` for -1 and -4,
// `Busy` for -2, `Failed` for -3 and -5, `InvalidArgument` for -6.
Error call_error(i32 status);

// The target's entry function, found under the lock: a slot of exactly this name, alive and
// with an entry address; 0 when there is none.
u64 find_entry(Block& block, Str target, u64 now);

// Runs `command` of the mod `target` with `arguments`.
CommandAnswer call_command(const Platform& platform, Block& block, Str target, Str command,
                           const Vec<Value>& arguments, u64 now);

// Asks `target` to run its action `action` on its next tick.
Status queue_action_of(const Platform& platform, Block& block, Str target, Str action, u64 now);

} // namespace mirel::bus
