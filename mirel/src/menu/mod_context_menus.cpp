#include "runtime/runtime.h"

namespace mirel {

void ModContext::ask_text(Str title, Str initial, TextAnswer answer) {
    runtime_.menus_.ask_text(menu::TextPrompt{String(title), String(initial), std::move(answer)});
}

} // namespace mirel
