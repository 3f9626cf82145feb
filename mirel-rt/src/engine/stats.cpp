/*
 * Each function packs the key into a local record and passes its address to the record overload;
 * writes first resolve that record to a reference.
 */
#include "engine/stats.h"

#include "engine/game_functions.h"

namespace mirel::engine {

bool stat_exists(StatKey key) {
    StatKeyRecord record(key);
    return stat_exists(&record);
}

Optional<i32> stat_read_int(StatKey key) {
    StatKeyRecord record(key);
    return stat_read_int(&record);
}

Optional<float> stat_read_float(StatKey key) {
    StatKeyRecord record(key);
    return stat_read_float(&record);
}

// False covers an unresolved key, a refused value and a write that gave no answer alike.
bool stat_write_int(StatKey key, i32 value) {
    StatKeyRecord record(key);
    Optional<StatReference> reference = stat_reference(&record);
    if (!reference) return false;
    return stat_write_int(reference.value(), value).value_or(false);
}

void stat_write_float(StatKey key, float value) {
    StatKeyRecord record(key);
    if (Optional<StatReference> reference = stat_reference(&record))
        stat_write_float(reference.value(), value);
}

} // namespace mirel::engine
