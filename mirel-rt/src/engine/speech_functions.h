// The game functions the speech host draws with: the camera, the pause and cutscene state,
// the UI size, the game's own subtitle display and finding a ped by its 64-bit script handle.
// None has a known place in the measured build, so every row is looked up by name in the game
// image's export directory ("mirel_speech_<entry>"); a build that does not offer one makes
// the call that needs it fail with `Unsupported` naming it, never a guessed read.
//
// Every entry is a plain function of the platform's calling convention taking integers,
// floats and pointers; nothing here reads a game structure whose layout we would have to
// guess.
#pragma once

#include "engine/game_exports.h"
#include "sys/abi.h"
#include "sys/result.h"
#include "sys/str.h"
#include "sys/string.h"

namespace mirel::engine {

enum class SpeechEntry : u8 {
    camera,
    paused,
    cutscene,
    ui_size,
    show_subtitle,
    remove_subtitle,
    ped_of_handle,
};
inline constexpr usize speech_entry_count = usize(SpeechEntry::ped_of_handle) + 1;

struct SpeechRow {
    SpeechEntry entry;
    Str export_name;
    // What the entry gives, for the line that says which entries a build lacks.
    Str what;
    // The `Unsupported` payload when this build has no such function.
    Str missing;
};

const SpeechRow& speech_row(SpeechEntry entry);

// The game camera as the `camera` entry fills it: its world position, its unit axes in world
// space (the direction it looks along, to its right, and up on the screen) and its vertical
// field of view in degrees, as the game gives it (not checked for range).
struct CameraView {
    float position[3] = {};
    float forward[3] = {};
    float right[3] = {};
    float up[3] = {};
    float fov_degrees = 0;
};
static_assert(sizeof(CameraView) == 52);

struct UiSize {
    float width = 0;
    float height = 0;
};

// A ped found by its script handle: its address in the game and its world position.
struct PedPlace {
    u64 address = 0;
    float position[3] = {};
};

// Texts of the failures other than a missing entry.
namespace speech_text {
inline constexpr Str no_camera = "the game gave no camera";
inline constexpr Str camera_not_finite = "the game's camera isn't a finite view";
inline constexpr Str no_ui_size = "the game gave no UI size";
inline constexpr Str subtitle_refused = "the game's subtitle display didn't take the line";
inline constexpr Str subtitle_has_nul = "a subtitle can't hold a NUL byte";
inline constexpr Str no_subtitle = "no subtitle has id 0";
inline constexpr Str position_not_finite = "the game gave the ped no finite position";
} // namespace speech_text

// The signature of each entry.
template <SpeechEntry E>
struct SpeechSignature;
#define MIREL_SPEECH_SIGNATURE(entry, ...)                                                         \
    template <>                                                                                    \
    struct SpeechSignature<SpeechEntry::entry> {                                                   \
        using type = __VA_ARGS__;                                                                  \
    }
// (view out) -> nonzero when the camera was read; the view is filled then.
MIREL_SPEECH_SIGNATURE(camera, u32(MIREL_MSABI*)(CameraView* out));
// () -> nonzero while the game is paused.
MIREL_SPEECH_SIGNATURE(paused, u32(MIREL_MSABI*)());
// () -> nonzero while a cutscene plays.
MIREL_SPEECH_SIGNATURE(cutscene, u32(MIREL_MSABI*)());
// (width out, height out) -> nonzero when the game's UI size is known.
MIREL_SPEECH_SIGNATURE(ui_size, u32(MIREL_MSABI*)(float* width, float* height));
// (NUL-terminated UTF-8 text, longest time it may stay in ms) -> the subtitle's id, 0 when
// the display did not take it.
MIREL_SPEECH_SIGNATURE(show_subtitle, u32(MIREL_MSABI*)(const char* text, u32 duration_ms));
// (subtitle id): takes that subtitle off the display; an id that is gone is ignored.
MIREL_SPEECH_SIGNATURE(remove_subtitle, void(MIREL_MSABI*)(u32 id));
// (64-bit script handle, xyz out) -> the ped's address, 0 when the handle names no ped; the
// position is filled when found.
MIREL_SPEECH_SIGNATURE(ped_of_handle, u64(MIREL_MSABI*)(u64 handle, float* position));
#undef MIREL_SPEECH_SIGNATURE

// The speech functions of the current game image, looked up once per image base. Each call
// fails with `Unsupported` (the row's `missing` text) when its entry is missing.
class SpeechFunctions {
  public:
    // The entry's address, or 0 when this build has none.
    u64 address(SpeechEntry entry);
    bool has(SpeechEntry entry) { return address(entry) != 0; }
    Status require(SpeechEntry entry);

    // `Refused` (`no_camera`) when the game gave none, `camera_not_finite` when a position or
    // axis component is not finite.
    Result<CameraView> camera();
    Result<bool> paused();
    Result<bool> cutscene();
    // `Refused` (`no_ui_size`) when the game does not know it; the size is not checked.
    Result<UiSize> ui_size();
    // Puts `text` on the game's subtitle display for at most `duration_ms` (the caller removes
    // it when the line ends); the answer is the id `remove_subtitle` takes.
    Result<u32> show_subtitle(Str text, u32 duration_ms);
    Status remove_subtitle(u32 id);
    // `NotFound` when the handle names no ped now.
    Result<PedPlace> ped_of_handle(u64 handle);

    // What the missing entries give, joined with ", " in table order ("the game camera, the
    // pause state"); empty when this build offers them all. For the one line that says why
    // lines are not drawn.
    String missing();

  private:
    GameExportCache<speech_entry_count> exports_;
};

} // namespace mirel::engine
