/*
 * Suppresses the game's controls for a frame in two ways: one call that disables them all, made
 * only after both functions' first bytes match, and one script call per known control identifier.
 * The identifiers are sent whether or not the first way was available.
 */
#include "engine/controls.h"

#include "command/native_call.h"
#include "engine/fixed_build.h"
#include "sys/memory.h"

namespace mirel::engine {
namespace {

using PlayerControlsFunction = u64(MIREL_MSABI*)(u32 player);
using DisableAllFunction = void(MIREL_MSABI*)(u64 controls, i32 frames, u32 value);

constexpr u8 player_controls_start[] = {0x48, 0x83, 0xEC, 0x28, 0x89, 0xCA, 0x48,
                                        0x8B, 0x0D, 0x3B, 0x38, 0x12, 0x0A};
constexpr u8 disable_all_start[] = {0x56, 0x57, 0x53, 0x48, 0x83, 0xEC, 0x20,
                                    0x83, 0xB9, 0x1C, 0x38, 0x00, 0x00, 0x00};
constexpr i32 disable_frames = 120;

// A zero address, as on another build, fails here before any memory is read.
bool starts_with(u64 address, const u8* bytes, usize size) {
    return address != 0 && sys::bytes_equal(reinterpret_cast<const void*>(address), bytes, size);
}

// Anything else is no object the game would hand out: null, misaligned or not user space.
bool plausible_pointer(u64 p) {
    return p % 8 == 0 && p >= 0x10000 && p < 0x7FFFFFFF0000;
}

} // namespace

void ControlHold::hold() {
    // Compared once per object; the result stands for all later calls, so the bytes are not read
    // again each frame.
    if (check_ == Check::untried) {
        bool same = starts_with(fixed_address(fixed::player_controls), player_controls_start,
                                sizeof player_controls_start) &&
                    starts_with(fixed_address(fixed::controls_disable_all_for), disable_all_start,
                                sizeof disable_all_start);
        check_ = same ? Check::passed : Check::failed;
    }
    if (check_ == Check::passed) {
        u64 controls =
            reinterpret_cast<PlayerControlsFunction>(fixed_address(fixed::player_controls))(0);
        // The object is fetched anew on each call and checked before use; an implausible one skips
        // only the disable-all call.
        if (plausible_pointer(controls)) {
            u32 value = 0;
            sys::copy_bytes(
                &value, reinterpret_cast<const void*>(fixed_address(fixed::controls_disable_value)),
                4);
            reinterpret_cast<DisableAllFunction>(fixed_address(fixed::controls_disable_all_for))(
                controls, disable_frames, value);
        }
    }
    // Off the measured build the address is 0, and the entry's first field is then false.
    u64 address = fixed_address(fixed::disable_control);
    NativeEntry entry{address != 0, address};
    for (u32 id : held_control_ids) command::call_setter(entry, NativeArgs(0, id, 1));
}

} // namespace mirel::engine
