// Text prompts: a page with a one-line field and OK and Cancel rows, whose events answer the
// prompt instead of reaching the mod.
#pragma once

#include "mirel/mod.h"

namespace mirel::menu {

// The id of every prompt page: no mod page is mistaken for one in the log.
inline constexpr u32 prompt_page_id = 165;

struct TextPrompt {
    String title;
    String initial;
    TextAnswer answer;
};

// The prompt's page: the field holds `initial`, OK shows it as its value. Delete empties the
// field, so that typing replaces the initial text.
Page prompt_page(Str title, Str initial);

enum class PromptOutcome : u8 { Waiting, Accepted, Cancelled };

// What an event on the prompt's page means for the prompt. Typing keeps OK's value the
// field's text; moves, switches and Left/Right are nothing to it.
PromptOutcome prompt_event(PageStack& pages, const MenuEvent& event);

// Calls the answer handler with `text` (nothing when cancelled or never shown); a failure is
// logged.
void answer(TextPrompt& prompt, ModContext& context, Optional<Str> text);

} // namespace mirel::menu
