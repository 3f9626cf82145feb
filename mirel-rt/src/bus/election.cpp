/*
 * Chooses the hosts for speech and for the controller menu by comparing decimal ranks found in
 * live exports. Both elections walk the listing in order and replace their choice only for a
 * strictly higher rank, so a tie stays with the earlier entry. Mods that see the same listing
 * therefore agree.
 */
#include "bus/election.h"

#include "bus/attachment.h"

namespace mirel::bus {

u64 host_rank(Str value) {
    usize at = !value.empty() && value[0] == '+' ? 1 : 0;
    if (at == value.size()) return 0;
    u64 rank = 0;
    for (; at < value.size(); ++at) {
        char c = value[at];
        if (c < '0' || c > '9') return 0;
        u64 digit = u64(c - '0');
        // Tests before multiplying, so the product cannot wrap: after 1844674407370955161 a digit
        // 5 still fits in 64 bits, while a 6 gives 0.
        if (rank > (~u64{0} - digit) / 10) return 0;
        rank = rank * 10 + digit;
    }
    return rank;
}

Optional<u32> speech_host_slot(const Listing& listing) {
    Optional<u32> host;
    u64 best = 0;
    for (const ExportView& entry : listing.exports()) {
        if (!entry.alive || entry.kind != speech_kind || entry.name != speech_host_export) continue;
        u64 rank = host_rank(entry.value);
        // Without the `!host` test an entry of rank 0 could never be chosen, as `best` starts at
        // 0.
        if (!host || rank > best) {
            host = entry.owner_slot;
            best = rank;
        }
    }
    return host;
}

Optional<usize> pad_host_menu(const Listing& listing) {
    // One pass for every slot's highest rank, one for the candidates: a listing holds at most
    // 512 entries, and this runs once a second.
    u64 ranks[slot_count] = {};
    const Vec<ExportView>& exports = listing.exports();
    for (const ExportView& entry : exports) {
        if (!entry.alive || entry.kind != pad_kind || entry.name != pad_host_export) continue;
        u64 rank = host_rank(entry.value);
        if (rank > ranks[entry.owner_slot]) ranks[entry.owner_slot] = rank;
    }
    Optional<usize> host;
    u64 best = 0;
    for (usize i = 0; i < exports.size(); ++i) {
        const ExportView& entry = exports[i];
        if (!entry.alive || entry.kind != menu_kind) continue;
        // An owner without a live `pad_host` entry has rank 0 here and can still host when nobody
        // ranks higher.
        u64 rank = ranks[entry.owner_slot];
        if (!host || rank > best) {
            host = i;
            best = rank;
        }
    }
    return host;
}

} // namespace mirel::bus
