// The script functions a mod declared, and where the game has each: found by one scan of the
// game's code on first use, and kept for the run.
#pragma once

#include "command/native_call.h"
#include "mirel/script.h"
#include "sys/vec.h"

namespace mirel::script {

class ScriptTable {
  public:
    ScriptTable() = default;
    explicit ScriptTable(Vec<const ScriptFunction*> rows) : rows_(std::move(rows)) {}

    // The handler for `function`, scanning on the first call: `NotFound` for a row not
    // declared, `Unsupported` when the game has no handler for it.
    Result<NativeEntry> entry(const ScriptFunction& function);

  private:
    void build();

    Vec<const ScriptFunction*> rows_;
    Vec<NativeEntry> entries_; // parallel to `rows_` once built
    // Once built, where a hash's low bits lead: 0 no row, `shared_bits` more than one (looked
    // up row by row), else the row's index + 1. A call then costs one compare, not a walk.
    static constexpr u8 shared_bits = 0xFF;
    static constexpr u64 bit_mask = 63;
    u8 by_bits_[bit_mask + 1] = {};
    bool built_ = false;
};

} // namespace mirel::script
