/*
 * Passes a call from another mod on unchanged to the entry object in the module state, whose
 * status becomes the caller's answer.
 */
#include "runtime/bus_entry.h"

#include "runtime/module_state.h"

namespace mirel {

MIREL_MSABI i32 bus_entry(u32 op, const char* name, u64 name_length, const u8* arguments,
                          u64 argument_length, u8* output, u64 output_capacity,
                          u64* output_length) {
    return module_state().entry.serve_call(op, name, name_length, arguments, argument_length,
                                           output, output_capacity, output_length);
}

} // namespace mirel
