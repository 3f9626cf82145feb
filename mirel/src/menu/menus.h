// The menus of one mod: which action toggles which, the one that may be open, the text
// prompts waiting to be shown, and their part of each tick.
#pragma once

#include "menu/record.h"
#include "registry/action_registry.h"

namespace mirel::menu {

class Menus {
  public:
    Menus() = default;
    // `sources[i]` is toggled by action `actions[i]`.
    Menus(Vec<Box<MenuSource>> sources, const Vec<u32>& actions);

    usize size() const { return records_.size(); }
    MenuRecord& at(usize i) { return records_[i]; }
    const MenuRecord& at(usize i) const { return records_[i]; }

    bool is_menu_action(u32 action) const;
    bool any_open() const { return active_ && any_record_open(); }
    // The keyboard is read whole while a menu is open, and just after one closed while
    // navigation keys are still held.
    bool reads_whole_keyboard() const {
        return active_ && (hold_after_close_ || any_record_open());
    }
    bool has_queued_prompts() const { return !queued_prompts_.empty(); }
    // False when no menu is open, none has just closed and no prompt waits: nothing here
    // has work.
    bool active() const { return active_; }
    // Anything for the work phase: an open menu, one just closed, a prompt to take up.
    bool busy() const { return active_ && any_record_busy(); }

    // Input phase, right after the hotkeys: a press of an open menu's own hotkey that types
    // a character into its field is typing, not a toggle.
    void keep_typed_hotkeys(Vec<u32>& fired, const ActionRegistry& actions,
                            const u8* keyboard) const;
    // Input phase: every open menu collects this tick's presses. True while the game's
    // controls must stay held because navigation keys or buttons from a closed menu are still
    // down.
    bool collect(const Devices& devices, u64 now);

    // The action of a menu fired: open it, close it, or nothing while another is open.
    void toggle(u32 action, ModContext& context, const Devices& devices,
                const pad::InputReading& reading);
    // The open menu's record, if one is open.
    Optional<usize> open_record() const;
    // A text prompt shown or waiting to be shown.
    bool prompt_pending() const;
    // A menu that only the runtime opens (the controller picker): no action, so no hotkey.
    // Returns its record's index.
    usize add_unbound(Box<MenuSource> source);
    // Opens record `index`, unless a menu of this mod is open already.
    void open(usize index, ModContext& context, const Devices& devices,
              const pad::InputReading& reading);
    // Closes the open record `index` as its action would.
    void close(usize index, ModContext& context);
    // A prompt asked while an open menu's events are handled (its handler, or the answer of a
    // prompt shown over it) is shown over that menu's page; any other is refused while a menu
    // is open. A refusal known now is the answer (`Failed` naming it; the answer handler is never
    // called); one found when the prompt is taken up is answered with nothing.
    Status ask_text(TextPrompt prompt);
    // Work phase: prompts taken up, waiting inputs applied, while-open steps.
    void tick(ModContext& context, const Devices& devices);

    // Unload: every menu and prompt goes without a word to the mod.
    void clear();

  private:
    bool any_record_open() const;
    bool any_record_busy() const;
    void take_up_prompts(ModContext& context, const Devices& devices);

    struct QueuedPrompt {
        TextPrompt prompt;
        // The record whose events were being handled when it was asked.
        Optional<usize> asked_from;
    };

    Vec<MenuRecord> records_;
    Vec<QueuedPrompt> queued_prompts_;
    Optional<usize> handling_;
    // A menu closed and navigation keys or buttons may still be down.
    bool hold_after_close_ = false;
    // False only when nothing above has work: what an idle tick asks costs one test. Set by
    // whatever may open a menu or show a prompt; cleared by a tick that leaves nothing to do.
    bool active_ = false;
};

} // namespace mirel::menu
