/*
 * Hands a mod's text prompt, in strings of its own, to the runtime's menus.
 */
#include "runtime/runtime.h"

namespace mirel {

Status ModContext::ask_text(Str title, Str initial, TextAnswer answer) {
    return runtime_.menus_.ask_text(
        menu::TextPrompt{String(title), String(initial), std::move(answer)});
}

} // namespace mirel
