// One menu of a mod: its source and action, its page stack, what it reads of the player's
// devices, a text prompt it shows, and its opening and closing.
#pragma once

#include "menu/input.h"
#include "menu/prompt.h"
#include "menu/view.h"
#include "pad/reading.h"
#include "sys/box.h"

namespace mirel::menu {

// The game's controls stay held this long after a menu opens or closes, so that the key that
// did it does not also act in the game.
inline constexpr u64 control_hold_ms = 350;

class MenuRecord {
  public:
    // `source` and `action` are absent for the record a prompt of a mod without menus uses.
    MenuRecord(Box<MenuSource> source, Optional<u32> action)
        : source_(std::move(source)), action_(action) {}

    bool is_open() const { return !pages_.empty(); }
    Optional<u32> action() const { return action_; }
    bool unable_to_show() const { return unable_to_show_; }
    bool showing_prompt() const { return prompt_shown_; }
    // The prompt's page sits on top of this menu's own pages, which come back after it.
    bool prompt_over_menu() const { return prompt_shown_ && prompt_base_ > 0; }
    // Typed characters go to a field: a search field on the top page, or a prompt's.
    bool typing() const { return is_open() && (prompt_shown_ || pages_.top().has_search); }
    // Opened or closed since the last `finish_tick`, open now, or a prompt still owed its
    // answer (its pages may have gone with a movie that couldn't be shown): the tick has work
    // here.
    bool busy() const { return is_open() || was_open_ || prompt_shown_; }

    // The menu's action fired. `reading` is this tick's controller reading, for the line.
    void open(ModContext& context, const Devices& devices, const pad::InputReading& reading);
    // Drops every page. A prompt shown is answered with nothing; the mod hears `Closed` when
    // its own menu was open, under the prompt or not.
    void close(ModContext& context);
    // Pushes the prompt's page: on top of the open menu's page, or as the only page of the
    // closed menu.
    void show_prompt(TextPrompt prompt, const Devices& devices, ModContext& context);

    // Input phase: this tick's presses join the waiting inputs; the line about presses read
    // twice is written here.
    void collect(const Devices& devices, u64 now);
    // Work phase: the waiting inputs applied in order, each event delivered.
    void apply_waiting(ModContext& context);
    // Work phase, last: the while-open step, or the close's line and `on_closed`. True when
    // the menu closed in this tick.
    bool finish_tick(ModContext& context);

    // The top page's visible window; false when the menu is closed.
    bool view(MenuView& out) const;
    // The renderer could not show the menu: it is closed and stays so.
    void mark_unable_to_show();

  private:
    void deliver(ModContext& context, const MenuEvent& event);
    void end_prompt(ModContext& context, Optional<Str> text);
    // Back takes the prompt's page off the menu under it without an event: that is a Cancel.
    void end_prompt_if_its_page_went(ModContext& context);
    // A handler may have left the selection anywhere; the view and the next input need it
    // on a row.
    void keep_selection_on_a_row();

    Box<MenuSource> source_;
    Optional<u32> action_;
    PageStack pages_;
    bool unable_to_show_ = false;
    InputState input_;
    bool prompt_shown_ = false;
    // The menu's own pages under the prompt's page: 0 for a prompt shown on its own.
    usize prompt_base_ = 0;
    TextPrompt prompt_;
    // The mod's own menu (not a prompt) was open at the end of the previous tick.
    bool was_open_ = false;
};

} // namespace mirel::menu
