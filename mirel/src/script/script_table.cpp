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
}

Result<NativeEntry> ScriptTable::entry(const ScriptFunction& function) {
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
