// The runtime's own settings ([mirel]) and the speech settings ([speech]), read from the merged
// configuration. Each setting is one row of a table beside its reader.
#pragma once

#include "config/entry.h"
#include "config/warnings.h"

namespace mirel {

struct RuntimeSettings {
    bool enabled = true;
    bool log_file = true;
    u64 model_wait_ms = 5000;
    bool update = true;
    u64 profile_ms = 0;
    bool profile_actions = false;
    bool pad_menu = true;
    u64 pad_menu_hold_ms = 600;
    u16 pad_menu_chord = 0x0022; // View + DPadDown
    String game_language;        // empty: follow the game
};

enum class SpeechMode : u8 { Auto, Bubbles, Subtitles };

struct SpeechSettings {
    bool enabled = true;
    SpeechMode mode = SpeechMode::Auto;
    float size = 1.0f;
    float secs = 0.0f;
    float distance = 25.0f;
    bool ambient = true;
};

namespace settings {

// Reads [mirel] from the merged entries, then reports every unknown section once; warnings
// are appended in the order they arise, counted against "[mirel]", "section names" and
// "[speech]".
RuntimeSettings read_runtime_settings(const Vec<ConfigEntry>& merged, config::Warnings& warnings);
SpeechSettings read_speech_settings(const Vec<ConfigEntry>& merged, config::Warnings& warnings);

} // namespace settings
} // namespace mirel
