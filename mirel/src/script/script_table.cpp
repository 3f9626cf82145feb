#include "script/script_table.h"

#include "engine/native_table.h"

namespace mirel::script {

void ScriptTable::build() {
    // Set first: a scan that finds nothing is not repeated.
    built_ = true;
    Vec<u64> hashes;
    hashes.reserve(rows_.size());
    for (const ScriptFunction* row : rows_) hashes.push(row->hash);
    entries_.clear();
    for (usize i = 0; i < rows_.size(); ++i) entries_.push(NativeEntry{});
    if (!rows_.empty()) engine::find_handlers(hashes.data(), hashes.size(), entries_.data());
    for (usize i = 0; i < rows_.size(); ++i) {
        u8& slot = by_bits_[rows_[i]->hash & bit_mask];
        slot = slot == 0 && i + 1 < shared_bits ? u8(i + 1) : shared_bits;
    }
}

Result<NativeEntry> ScriptTable::entry(const ScriptFunction& function) {
    if (built_) {
        u8 slot = by_bits_[function.hash & bit_mask];
        if (slot == 0) return Error::not_found();
        if (slot != shared_bits) {
            const usize i = slot - 1;
            if (rows_[i]->hash != function.hash) return Error::not_found();
            if (!entries_[i].found) return Error::unsupported(rows_[i]->name);
            return entries_[i];
        }
    }
    // A row is named by its hash: a copy of the declared row calls the same function.
    for (usize i = 0; i < rows_.size(); ++i) {
        if (rows_[i]->hash != function.hash) continue;
        if (!built_) build();
        if (!entries_[i].found) return Error::unsupported(rows_[i]->name);
        return entries_[i];
    }
    return Error::not_found();
}

} // namespace mirel::script
