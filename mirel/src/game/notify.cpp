#include "game/notify.h"

#include "engine/fixed_build.h"
#include "mirel/mod.h"

namespace mirel::game {
namespace {

using ShowNotification = void(MIREL_MSABI*)(u64 ui_object, const char* text);

constexpr bool continuation(char c) {
    return (u8(c) & 0xC0) == 0x80;
}

// The most continuation bytes one UTF-8 character has.
constexpr usize max_continuations = 3;

} // namespace

usize notification_copy(Str text, char (&out)[notification_limit + 1]) {
    usize kept = 0;
    usize i = 0;
    for (; i < text.size() && kept < notification_limit; ++i)
        if (text[i] != '\0') out[kept++] = text[i];
    // The byte after the cut, if any: a continuation byte there means the last character
    // kept is incomplete, and the game would show broken text. It goes as a whole.
    while (i < text.size() && text[i] == '\0') ++i;
    if (i < text.size() && continuation(text[i])) {
        usize start = kept;
        usize stepped = 0;
        while (start > 0 && stepped < max_continuations && continuation(out[start - 1])) {
            --start;
            ++stepped;
        }
        // `start - 1` is the character's lead byte unless the text is not UTF-8 there, in
        // which case there is no whole character to protect.
        if (start > 0 && !continuation(out[start - 1])) kept = start - 1;
    }
    out[kept] = '\0';
    return kept;
}

bool notify(Str text) {
    u64 global = engine::fixed_address(engine::fixed::ui_object);
    if (global == 0) return false;
    u64 ui = *reinterpret_cast<const volatile u64*>(global);
    if (ui == 0) return false;
    u64 function = engine::fixed_address(engine::fixed::show_notification);
    if (function == 0) return false;
    char copy[notification_limit + 1];
    notification_copy(text, copy);
    reinterpret_cast<ShowNotification>(function)(ui, copy);
    return true;
}

} // namespace mirel::game

namespace mirel {

Status ModContext::notify(Str text) {
    if (!game::notify(text)) return Error::not_ready();
    return {};
}

} // namespace mirel
