// Binding lists and chords from arbitrary bytes: the parsers must never crash, and whatever
// they accept must show as text that reads back as the same thing.
#include "fuzz_host.h"
#include "keys/names.h"
#include "pad/names.h"

#include <cstddef>
#include <cstdint>

using namespace mirel;

namespace {

void check(bool condition) {
    if (!condition) __builtin_trap();
}

void fuzz_bindings(Str text) {
    Vec<Hotkey> hotkeys;
    BindingError error = BindingError::Empty;
    if (!keys::parse_bindings(text, hotkeys, error)) {
        check(!binding_error_text(error).empty());
        check(hotkeys.empty());
        return;
    }
    String all;
    for (usize i = 0; i < hotkeys.size(); ++i) {
        const Hotkey& hotkey = hotkeys[i];
        check(hotkey.key < key_count);
        String shown = keys::display_hotkey(hotkey);
        Vec<Hotkey> back;
        BindingError back_error = BindingError::Empty;
        check(keys::parse_bindings(shown, back, back_error));
        check(back.size() == 1 && back[0] == hotkey);
        if (i) all.append(", ");
        all.append(shown);
    }
    // The whole list, shown the way the log lists it, reads back in the same order.
    if (!hotkeys.empty()) {
        Vec<Hotkey> back;
        BindingError back_error = BindingError::Empty;
        check(keys::parse_bindings(all, back, back_error));
        check(back.size() == hotkeys.size());
        for (usize i = 0; i < back.size(); ++i) check(back[i] == hotkeys[i]);
    }
}

void fuzz_matching(const uint8_t* data, size_t size) {
    if (size < 257) return;
    u8 snapshot[256];
    for (usize i = 0; i < 256; ++i) snapshot[i] = data[i + 1];
    Hotkey hotkey{(data[0] & 1) != 0, (data[0] & 2) != 0, (data[0] & 4) != 0,
                  KeyId((data[0] >> 3) % key_count)};
    if (keys::hotkey_down(hotkey, snapshot) && hotkey.key > keys::key_alt)
        check((snapshot[keys::virtual_key(hotkey.key)] & 0x80) != 0);
}

void fuzz_chord(Str text) {
    PadChord chord = 0;
    ChordError error = ChordError::UnknownButton;
    if (!pad::parse_chord(text, chord, error)) {
        check(!chord_error_text(error).empty());
        check(chord == 0);
        return;
    }
    check(__builtin_popcount(chord) >= 2);
    check((chord & ~0xF3FFu) == 0);
    String shown = pad::display_chord(chord);
    PadChord back = 0;
    ChordError back_error = ChordError::UnknownButton;
    check(pad::parse_chord(shown, back, back_error));
    check(back == chord);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzing::install_host();
    Str text(reinterpret_cast<const char*>(data), size);
    fuzz_bindings(text);
    fuzz_chord(text);
    fuzz_matching(data, size);
    return 0;
}
