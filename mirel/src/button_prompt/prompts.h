// The mod's button prompts: those its set-up declared, the ones it has up on the board, and
// their two parts of each tick. The input phase turns fresh presses of a live prompt's button
// into its action and holds the game controls it names; the screen phase hands the board's
// hint line to the game's help-text box when this mod is the lowest owner on the board.
#pragma once

#include "button_prompt/board.h"
#include "button_prompt/hint_line.h"
#include "button_prompt/label_style.h"
#include "mirel/prompts.h"
#include "sys/box.h"
#include "sys/optional.h"

namespace mirel::button_prompt {

class ButtonPrompts {
  public:
    ButtonPrompts() = default;
    explicit ButtonPrompts(Vec<detail::PromptDeclaration> declared)
        : declared_(std::move(declared)) {}

    // A mod without prompts skips both phases.
    bool declared() const { return !declared_.empty(); }

    // Input phase. `held_back`: the game's controls are held for a menu (this mod's or
    // another's), or this mod's menu or text prompt is up: no prompt fires. `pressed`: the
    // buttons down now and not at the last tick (XInput bits).
    void read_input(u64 now, u16 pressed, bool held_back, Vec<u32>& fired);
    // Screen phase. `menu_up`: some mod's menu holds the game's controls; its text may be in
    // the help-text box, which is left alone.
    void show_line(u64 now, bool menu_up, bool keyboard_last);
    // The buttons' names, shared with the menus drawn as text.
    PromptStyle label_style(u64 now) { return style_.current(now); }

    // What `ctx.prompts()` does.
    Status show(Str name, u64 now, u64 duration_ms);
    Status hide(Str name);
    bool shown(Str name, u64 now) const;

    // Unload: this mod's records freed, and the help text cleared if it holds our line.
    void release();

  private:
    struct Shown {
        u32 prompt; // index into `declared_`
        u64 expiry;
        // This tick's board holds its live record.
        bool on_board;
    };
    Optional<u32> find(Str name) const;
    RecordContent content(u32 prompt) const;
    // The bus's board while attached; this mod's own otherwise.
    Board board();
    u16 owner() const;
    void forget_line() { line_shown_ = false; }

    Vec<detail::PromptDeclaration> declared_;
    Vec<Shown> shown_;
    // Made on first use by a mod without the bus.
    Box<BoardMemory> private_board_;
    // The last line handed to the game, while `line_shown_`.
    String line_;
    bool line_shown_ = false;
    LabelStyle style_;
    // Kept between ticks so that an unchanged board allocates nothing.
    bus::PromptRecord records_[bus::prompt_count] = {};
    LiveRecords live_;
    String composed_;
};

} // namespace mirel::button_prompt
