// Button prompts as a mod sees them: short controller hints on screen, such as "(A) Open the
// door", whose button runs one of the mod's actions while the hint is up.
//
// Every framework mod in the game shares one board of 16 prompt records, so the player sees one
// hint line in the game's help-text box holding every mod's live prompts: higher `order` first,
// then by button. The line names each prompt's button in the controller's style ("(A)", or
// "(Cross)" while a PlayStation-style mod asks for it) or, when the keyboard was used last, the
// prompt's key label in brackets ("[F]"); prompts are three spaces apart. While a prompt is up,
// a fresh press of its button runs its action on that tick, and the game controls it names are
// held back so that the press does not also act in the game. While any mod's menu is open, no
// prompt fires and the hint line makes way for the menu; it comes back when the menus close.
//
// A mod declares its prompts in its set-up (`ModDefinition::add_prompt`) and shows, renews and
// withdraws them through `ctx.prompts()`. Its records leave the board when the mod unloads.
#pragma once

#include "mirel/pad_button.h"
#include "mirel/result.h"
#include "mirel/string.h"
#include "mirel/vec.h"

namespace mirel {

class ModContext;

// A record's text and key label take at most these many bytes of UTF-8.
inline constexpr usize prompt_text_max = 48;
inline constexpr usize prompt_key_label_max = 24;
// The board's records, shared by every mod in the game.
inline constexpr usize prompt_board_records = 16;

struct PromptSpec {
    // How `ctx.prompts()` names it: lower-case letters, digits and `_`, unique in the mod.
    Str name;
    // The action a press of `button` runs; registered before the prompt.
    Str action;
    PadButton button = PadButton::A;
    // What the button does: 1 to 48 bytes of UTF-8 without NUL.
    Str text;
    // The keyboard key that does the same (the action's hotkey, say "F"), shown instead of the
    // button after the keyboard was used; at most 24 bytes, may be empty.
    Str key_label;
    // Prompts with a higher order come first in the line.
    u8 order = 0;
};

// Through `ctx.prompts()`, on the runtime's thread.
class PromptOps {
  public:
    // Puts the declared prompt `name` on the board, up for `duration_ms` from now, or renews
    // one already up to that time (renewing often with a short duration keeps a prompt up only
    // while the mod still wants it). `NotFound` for a name the mod did not declare,
    // `InvalidArgument` for a duration of 0, `Refused` while all 16 records of the board hold
    // live prompts, `Unsupported` when the board's memory holds something else than a board.
    Status show(Str name, u64 duration_ms);
    // Takes the prompt off the board at once; one not up is left as it is. `NotFound` for a
    // name the mod did not declare.
    Status hide(Str name);
    // Whether the prompt is up now.
    bool shown(Str name) const;

  private:
    friend class ModContext;
    explicit PromptOps(ModContext& context) : context_(context) {}
    ModContext& context_;
};

namespace detail {
// A prompt as the set-up declared it, handed to the runtime.
struct PromptDeclaration {
    String name;
    u32 action;
    PadButton button;
    u8 order;
    String text;
    String key_label;
    Vec<u32> held_controls;
};
} // namespace detail

} // namespace mirel
