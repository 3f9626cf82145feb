#include "menu/menus.h"

#include "menu/chord_buttons.h"

namespace mirel::menu {
namespace {

// Keys and buttons that steer a menu: while one is still down after a close, the game must
// not see it either.
constexpr u8 navigation_keys[] = {0x25, 0x26, 0x27, 0x28, 0x0D, 0x1B, 0x08, 0x21,
                                  0x22, 0x60, 0x62, 0x64, 0x65, 0x66, 0x68};
constexpr u16 navigation_buttons = 0x330F; // D-pad, A, B, LB, RB

bool navigation_down(const Devices& devices) {
    if (devices.pad_buttons & (navigation_buttons | chord_buttons())) return true;
    for (u8 vk : navigation_keys)
        if (devices.keyboard[vk] & 0x80) return true;
    return false;
}

bool types_a_character(const Hotkey& hotkey) {
    if (hotkey.ctrl || hotkey.alt) return false;
    Optional<MenuInput> input = key_input(keys::virtual_key(hotkey.key), hotkey.shift);
    return input && input.value().kind == MenuInput::Kind::Char;
}

constexpr Str menu_open = "the mod's menu is open";
constexpr Str cant_be_shown = "the menu can't be shown";

void log_refusal(const TextPrompt& prompt, Str reason) {
    log::write("text prompt `{}`: not shown, {}", prompt.title, reason);
}

void refuse(TextPrompt& prompt, ModContext& context, Str reason) {
    log_refusal(prompt, reason);
    answer(prompt, context, {});
}

} // namespace

Menus::Menus(Vec<Box<MenuSource>> sources, const Vec<u32>& actions) {
    for (usize i = 0; i < sources.size() && i < actions.size(); ++i)
        records_.push(MenuRecord(std::move(sources[i]), actions[i]));
}

bool Menus::is_menu_action(u32 action) const {
    for (const MenuRecord& record : records_)
        if (record.action() == action) return true;
    return false;
}

bool Menus::any_record_open() const {
    for (const MenuRecord& record : records_)
        if (record.is_open()) return true;
    return false;
}

bool Menus::any_record_busy() const {
    if (!queued_prompts_.empty()) return true;
    for (const MenuRecord& record : records_)
        if (record.busy()) return true;
    return false;
}

void Menus::keep_typed_hotkeys(Vec<u32>& fired, const ActionRegistry& actions,
                               const u8* keyboard) const {
    for (const MenuRecord& record : records_) {
        if (!record.typing() || !record.action()) continue;
        u32 action = record.action().value();
        for (const Hotkey& hotkey : actions.bindings(action)) {
            if (!types_a_character(hotkey) || !keys::hotkey_down(hotkey, keyboard)) continue;
            fired.erase_if([action](u32 index) { return index == action; });
            break;
        }
    }
}

bool Menus::collect(const Devices& devices, u64 now) {
    for (MenuRecord& record : records_) record.collect(devices, now);
    if (!hold_after_close_) return false;
    if (navigation_down(devices)) return true;
    hold_after_close_ = false;
    active_ = any_record_busy();
    return false;
}

void Menus::toggle(u32 action, ModContext& context, const Devices& devices,
                   const pad::InputReading& reading) {
    active_ = true;
    MenuRecord* toggled = nullptr;
    for (MenuRecord& record : records_) {
        if (record.action() == action)
            toggled = &record;
        else if (record.is_open())
            return; // one menu of a mod at a time
    }
    if (!toggled) return;
    if (toggled->is_open()) {
        toggled->close(context);
        hold_after_close_ = true;
    } else {
        toggled->open(context, devices, reading);
    }
}

Optional<usize> Menus::open_record() const {
    for (usize i = 0; i < records_.size(); ++i)
        if (records_[i].is_open()) return i;
    return {};
}

bool Menus::prompt_pending() const {
    if (!queued_prompts_.empty()) return true;
    for (const MenuRecord& record : records_)
        if (record.showing_prompt()) return true;
    return false;
}

usize Menus::add_unbound(Box<MenuSource> source) {
    records_.push(MenuRecord(std::move(source), Optional<u32>()));
    return records_.size() - 1;
}

void Menus::open(usize index, ModContext& context, const Devices& devices,
                 const pad::InputReading& reading) {
    active_ = true;
    if (index >= records_.size() || any_record_open()) return;
    records_[index].open(context, devices, reading);
}

void Menus::close(usize index, ModContext& context) {
    if (index >= records_.size() || !records_[index].is_open()) return;
    active_ = true;
    records_[index].close(context);
    hold_after_close_ = true;
}

void Menus::tick(ModContext& context, const Devices& devices) {
    take_up_prompts(context, devices);
    for (usize i = 0; i < records_.size(); ++i) {
        MenuRecord& record = records_[i];
        bool was_open = record.is_open();
        handling_ = i;
        record.apply_waiting(context);
        handling_ = Optional<usize>();
        bool closed = record.finish_tick(context);
        // A prompt answered with Enter is a close too: the game must not see that Enter.
        if (closed || (was_open && !record.is_open())) hold_after_close_ = true;
    }
    active_ = hold_after_close_ || any_record_busy();
}

Status Menus::ask_text(TextPrompt prompt) {
    if (!handling_) {
        Optional<Str> refusal;
        if (any_open())
            refusal = menu_open;
        else if (!records_.empty() && records_[0].unable_to_show())
            refusal = cant_be_shown;
        if (refusal) {
            log_refusal(prompt, refusal.value());
            return Error::failed(refusal.value());
        }
    }
    queued_prompts_.push(QueuedPrompt{std::move(prompt), handling_});
    active_ = true;
    return {};
}

void Menus::take_up_prompts(ModContext& context, const Devices& devices) {
    if (queued_prompts_.empty()) return;
    // An answer's handler may ask again: that prompt waits for the next tick.
    Vec<QueuedPrompt> prompts = queued_prompts_.take();
    for (QueuedPrompt& queued : prompts) {
        TextPrompt& prompt = queued.prompt;
        if (queued.asked_from && queued.asked_from.value() < records_.size()) {
            MenuRecord& asker = records_[queued.asked_from.value()];
            if (asker.is_open() && !asker.showing_prompt()) {
                asker.show_prompt(std::move(prompt), devices, context);
                continue;
            }
        }
        if (any_open()) {
            refuse(prompt, context, menu_open);
            continue;
        }
        // A mod without menus gets a record with neither source nor action for its prompts.
        if (records_.empty()) records_.push(MenuRecord(Box<MenuSource>(), Optional<u32>()));
        MenuRecord& record = records_[0];
        if (record.unable_to_show()) {
            refuse(prompt, context, cant_be_shown);
            continue;
        }
        record.show_prompt(std::move(prompt), devices, context);
    }
}

void Menus::clear() {
    records_.clear();
    queued_prompts_.clear();
    handling_ = Optional<usize>();
    hold_after_close_ = false;
    active_ = false;
}

} // namespace mirel::menu
