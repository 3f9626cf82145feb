// Binding lists and chords from arbitrary bytes: the parsers must never crash, and whatever
// they accept must show as text that reads back as the same thing.
#include "fuzz_host.h"
#include "keys/names.h"
#include "pad/names.h"

#include <cstddef>
#include <cstdint>

using namespace mirel;

namespace {

// Trapping kills the process on the spot, so libFuzzer reports the input that broke the rule.
void check(bool condition) {
    if (!condition) __builtin_trap();
}

void fuzz_bindings(Str text) {
    Result<Vec<Hotkey>, BindingError> parsed = keys::parse_bindings(text);
    if (!parsed) {
        // Rejected text is a normal outcome, but its error must still have a message to show.
        check(!binding_error_text(parsed.error()).empty());
        return;
    }
    const Vec<Hotkey>& hotkeys = parsed.value();
    String all;
    for (usize i = 0; i < hotkeys.size(); ++i) {
        const Hotkey& hotkey = hotkeys[i];
        check(hotkey.key < key_count);
        String shown = keys::display_hotkey(hotkey);
        Result<Vec<Hotkey>, BindingError> back = keys::parse_bindings(shown);
        check(back.ok());
        // Exactly one hotkey must come back, so a shown name that the parser splits at a separator
        // fails here.
        check(back.value().size() == 1 && back.value()[0] == hotkey);
        if (i) all.append(", ");
        all.append(shown);
    }
    // The whole list, shown the way the log lists it, reads back in the same order.
    if (!hotkeys.empty()) {
        Result<Vec<Hotkey>, BindingError> back = keys::parse_bindings(all);
        check(back.ok());
        // Equal sizes must be settled first, since the loop below indexes both lists together.
        check(back.value().size() == hotkeys.size());
        for (usize i = 0; i < hotkeys.size(); ++i) check(back.value()[i] == hotkeys[i]);
    }
}

void fuzz_matching(const uint8_t* data, size_t size) {
    // One byte describes the hotkey and 256 hold the key states.
    if (size < 257) return;
    u8 snapshot[256];
    for (usize i = 0; i < 256; ++i) snapshot[i] = data[i + 1];
    // Bits 0 to 2 set the three flags and the upper five bits pick the key: 0x0D gives true,
    // false, true and 1 % key_count.
    Hotkey hotkey{(data[0] & 1) != 0, (data[0] & 2) != 0, (data[0] & 4) != 0,
                  KeyId((data[0] >> 3) % key_count)};
    // Checked one way only: a hotkey reported down needs its key's high bit set, but a set bit
    // alone proves nothing about the flags.
    if (keys::hotkey_down(hotkey, snapshot) && hotkey.key > keys::key_alt)
        check((snapshot[keys::virtual_key(hotkey.key)] & 0x80) != 0);
}

void fuzz_chord(Str text) {
    Result<PadChord, ChordError> parsed = pad::parse_chord(text);
    if (!parsed) {
        check(!chord_error_text(parsed.error()).empty());
        return;
    }
    PadChord chord = parsed.value();
    check(__builtin_popcount(chord) >= 2);
    // Bits 10 and 11 must stay clear: 0x0C00 has two bits set and passes the count above, yet
    // fails here.
    check((chord & ~0xF3FFu) == 0);
    String shown = pad::display_chord(chord);
    Result<PadChord, ChordError> back = pad::parse_chord(shown);
    check(back.ok());
    check(back.value() == chord);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Must come first, because the parsers allocate through this host.
    fuzzing::install_host();
    Str text(reinterpret_cast<const char*>(data), size);
    fuzz_bindings(text);
    fuzz_chord(text);
    fuzz_matching(data, size);
    return 0;
}
