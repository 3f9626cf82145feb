/*
 * Reaches another mod through the entry address published in its slot. Both callers look the
 * address up under the bus lock and probe that its memory is executable, then make the call with
 * the lock already released. Command arguments and results cross as encoded value sequences in
 * buffers this side owns. Every status other than `done` is turned into an `Error` by one shared
 * mapping.
 */
#include "bus/calls.h"

#include "bus/text_field.h"
#include "sys/link.h"
#include "sys/utf8.h"

namespace mirel::bus {
namespace {

// The entry address once more right before the call: the other mod may have unloaded since
// its slot was read, leaving the address of a library that is gone.
EntryFunction callable(const Platform& platform, Block& block, Str target, u64 now) {
    u64 entry = find_entry(block, target, now);
    if (!executable(platform, entry)) return nullptr;
    return reinterpret_cast<EntryFunction>(entry);
}

} // namespace

Error call_error(i32 code) {
    switch (code) {
    case status::no_such_name:
    case status::not_running:
        return Error::no_such_export();
    case status::busy:
        return Error::busy();
    case status::failed:
        return Error::failed(command_failed_text);
    case status::too_long:
        return Error::failed(result_too_long_text);
    case status::bad_arguments:
        return Error::invalid_argument(invalid_values_text);
    default:
        return Error::failed(unknown_status_text);
    }
}

u64 find_entry(Block& block, Str target, u64 now) {
    LockGuard lock(&block.header.lock);
    for (Slot& slot : block.slots) {
        // `read_field` gives an empty text for a name that is not UTF-8, so such a slot cannot
        // match a non-empty target.
        if (slot.generation == 0 || read_field(slot.name) != target) continue;
        // A stale slot of the same name does not end the search, since a live one may follow it.
        if (!alive(load(slot.heartbeat), now)) continue;
        // The entry is loaded once, so the value tested is the value returned even if its owner
        // changes it meanwhile.
        if (u64 entry = load(slot.entry)) return entry;
    }
    return 0;
}

CommandAnswer call_command(const Platform& platform, Block& block, Str target, Str command,
                           const Vec<Value>& arguments, u64 now) {
    EntryFunction entry = callable(platform, block, target, now);
    if (!entry) return {Error::no_such_export(), {}};
    Vec<u8> encoded;
    encode(encoded, arguments);
    Vec<u8> output;
    output.extend(command_output_capacity);
    // Stays 0 if the called function writes no length, which then reads as an empty output.
    u64 length = 0;
    i32 code = entry(command_op, command.data(), command.size(), encoded.data(), encoded.size(),
                     output.data(), output.size(), &length);
    if (code == status::failed) {
        // The reported length may exceed the buffer: 200000 is read as the 131072 bytes that
        // exist.
        Str text(reinterpret_cast<const char*>(output.data()),
                 usize(length < output.size() ? length : output.size()));
        // Cut to the capacity by the other mod, perhaps inside a character.
        return {call_error(code), utf8::decode_lossy(text)};
    }
    if (code != status::done) return {call_error(code), {}};
    // Refused rather than clamped as the error text is, because a cut sequence could still decode,
    // with values missing.
    if (length > output.size()) return {Error::failed(bad_result_text), {}};
    Result<Vec<Value>> values = decode(output.data(), usize(length));
    if (!values) return {Error::failed(bad_result_text), {}};
    return {std::move(values), {}};
}

Status queue_action_of(const Platform& platform, Block& block, Str target, Str action, u64 now) {
    EntryFunction entry = callable(platform, block, target, now);
    if (!entry) return Error::no_such_export();
    u8 output[queue_output_capacity];
    u64 length = 0;
    i32 code = entry(queue_action_op, action.data(), action.size(), nullptr, 0, output,
                     sizeof(output), &length);
    if (code != status::done) return call_error(code);
    return {};
}

} // namespace mirel::bus
