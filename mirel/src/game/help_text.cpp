#include "game/help_text.h"

#include "engine/fixed_build.h"
#include "game/notify.h"

namespace mirel::game {
namespace {

using ClearHelpText = void(MIREL_MSABI*)(u64 ui_object, u32 kind);
using ShowHelpText = void(MIREL_MSABI*)(u64 ui_object, float duration, const char* text);

// The clear call's second argument; what the game does with it is the game's own matter.
constexpr u32 clear_kind = 4;

// The game's unit for the duration is not known: 3600 is what the button-prompt line passes
// for a line meant to stay up, an hour in seconds or 3.6 s in milliseconds. Sending an
// unchanged text again every 3 s keeps it up under either reading, at the cost of one clear
// and show per 3 s while a menu sits unchanged.
constexpr float show_duration = 3600.0f;
constexpr u64 renew_after_ms = 3000;

// The game copies help texts into the same 250 bytes as notifications.
static_assert(notification_limit == 250);

u64 ui_object() {
    u64 global = engine::fixed_address(engine::fixed::ui_object);
    if (global == 0) return 0;
    return *reinterpret_cast<const volatile u64*>(global);
}

} // namespace

bool help_text_known() {
    return engine::fixed_address(engine::fixed::help_text_show) != 0 &&
           engine::fixed_address(engine::fixed::help_text_clear) != 0;
}

bool clear_help_text() {
    u64 ui = ui_object();
    u64 clear = engine::fixed_address(engine::fixed::help_text_clear);
    if (ui == 0 || clear == 0) return false;
    reinterpret_cast<ClearHelpText>(clear)(ui, clear_kind);
    return true;
}

bool show_help_text(Str text) {
    u64 show = engine::fixed_address(engine::fixed::help_text_show);
    if (show == 0 || !clear_help_text()) return false;
    // The clear call may have been the game's last act before its UI went.
    u64 ui = ui_object();
    if (ui == 0) return false;
    char copy[notification_limit + 1];
    notification_copy(text, copy);
    reinterpret_cast<ShowHelpText>(show)(ui, show_duration, copy);
    return true;
}

void HelpBox::show(Str text, u64 now) {
    bool fresh = now >= shown_at_ && now - shown_at_ < renew_after_ms;
    if (showing_ && fresh && text_.view() == text) return;
    showing_ = show_help_text(text);
    if (!showing_) return;
    text_.clear();
    text_.append(text);
    shown_at_ = now;
}

void HelpBox::clear() {
    if (!showing_) return;
    showing_ = false;
    (void)clear_help_text();
}

} // namespace mirel::game
