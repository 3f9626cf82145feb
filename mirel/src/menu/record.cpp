/*
 * Runs one menu from opening to closing: waiting inputs are applied to the page stack in order,
 * and `deliver` sends each event to the prompt while one is shown, otherwise to the mod's source.
 * The source gets the stack itself and may change it, so openness, selection and prompt are
 * checked again as inputs are applied. `prompt_base_` is the depth under the prompt's page; a
 * stack no deeper than that means the prompt's page went. `finish_tick` comes after
 * `apply_waiting` and notices a close by comparing with `was_open_`.
 */
#include "menu/record.h"

#include "i18n/translate.h"

namespace mirel::menu {
void MenuRecord::open(ModContext& context, const Devices& devices,
                      const pad::InputReading& reading) {
    if (unable_to_show_) {
        log::write("menu: not opened, it can't be shown (see the earlier `menu:` line)");
        (void)context.notify(i18n::translate("runtime.menu_unsupported"));
        return;
    }
    if (!source_) return;
    Result<Page> root = source_->build_root_page(context);
    if (!root) {
        log::write("menu: can't open: {}", root.error().text());
        return;
    }
    // Reached only with a root page built, so a source that fails leaves the record as it was.
    pages_.reset_to(root.take());
    keep_selection_on_a_row();
    String sources;
    pad::append_sources_line(sources, reading);
    log::write("menu opened; {}", sources);
    input_.start(devices);
    context.input().hold_game_controls_until(context.now() + control_hold_ms);
}

void MenuRecord::close(ModContext& context) {
    // The pages go first so that `end_prompt` finds the record closed and sends no
    // `BackFromPrompt`.
    pages_.clear();
    input_.clear();
    context.input().hold_game_controls_until(context.now() + control_hold_ms);
    if (prompt_shown_) {
        // Read before `end_prompt`, which sets `prompt_base_` to 0.
        bool menu_under = prompt_base_ > 0;
        end_prompt(context, {});
        if (!menu_under) return;
    }
    MenuEvent closed;
    closed.kind = MenuEvent::Kind::Closed;
    deliver(context, closed);
}

void MenuRecord::show_prompt(TextPrompt prompt, const Devices& devices, ModContext& context) {
    // Taken before the push: over a menu two pages deep it is 2, and the prompt's page makes the
    // depth 3.
    prompt_base_ = pages_.size();
    pages_.push(prompt_page(prompt.title.view(), prompt.initial.view()));
    prompt_ = std::move(prompt);
    prompt_shown_ = true;
    input_.start(devices);
    context.input().hold_game_controls_until(context.now() + control_hold_ms);
}

void MenuRecord::collect(const Devices& devices, u64 now) {
    if (!is_open()) return;
    usize doubled = input_.collect(devices, now);
    if (doubled) log::write("menu: {} press(es) read twice counted once", doubled);
}

void MenuRecord::apply_waiting(ModContext& context) {
    // The pages went some other way (the renderer gave up on the menu): the prompt is over.
    end_prompt_if_its_page_went(context);
    // Size and openness are asked again on each pass: a handler may close the menu, and the end of
    // a prompt empties the waiting list, which ends the loop.
    for (usize i = 0; i < input_.waiting().size() && is_open(); ++i) {
        MenuInput input = input_.waiting()[i];
        // `apply_input` would empty a mod page's search field too, so the input is dropped here
        // unless a prompt is shown.
        if (input.kind == MenuInput::Kind::Clear && !prompt_shown_) continue;
        if (input.kind != MenuInput::Kind::Char) log::write("menu: {}", input_name(input.kind));
        keep_selection_on_a_row();
        Applied applied = apply_input(pages_, input);
        if (applied.reported) deliver(context, applied.event);
        end_prompt_if_its_page_went(context);
    }
    input_.clear_waiting();
}

bool MenuRecord::finish_tick(ModContext& context) {
    // A prompt may have taken the record over in the tick the mod's menu closed.
    bool closed = was_open_ && (!is_open() || (prompt_shown_ && prompt_base_ == 0));
    if (closed) {
        // Reset before `on_closed`, so one close is told once.
        was_open_ = false;
        log::write("menu: closed");
        input_.clear();
        context.input().hold_game_controls_until(context.now() + control_hold_ms);
        if (source_) source_->on_closed(context);
    }
    if (!is_open()) return closed;
    // Under a prompt the mod's menu gets no while-open step, and `was_open_` keeps its value, so a
    // close from there is still noticed.
    if (!prompt_shown_) {
        was_open_ = true;
        if (source_) source_->while_open(context);
    }
    // Typing into a prompt must not steer the game either.
    context.input().hold_game_controls_until(context.now() + control_hold_ms);
    if (is_open()) keep_selection_on_a_row();
    return closed;
}

bool MenuRecord::view(MenuView& out) const {
    if (!is_open()) return false;
    build_view(pages_.top(), out);
    out.text_field = prompt_shown_;
    return true;
}

// No handler is called from here. `prompt_shown_` and `was_open_` stay set, so the next work phase
// answers the prompt with nothing and reports the close.
void MenuRecord::mark_unable_to_show() {
    unable_to_show_ = true;
    pages_.clear();
    input_.clear();
}

void MenuRecord::deliver(ModContext& context, const MenuEvent& event) {
    if (prompt_shown_) {
        PromptOutcome outcome = prompt_event(pages_, event);
        if (outcome == PromptOutcome::Accepted) {
            // Moved out before the pop, which takes the field away with its page; `text` then
            // outlives the handler's view of it.
            String text = std::move(pages_.top().search);
            pages_.pop();
            end_prompt(context, text.view());
        } else if (outcome == PromptOutcome::Cancelled) {
            // Back may have popped the prompt's page already. With a base of 2 and a depth of 2,
            // another pop would take the menu's own page.
            if (pages_.size() > prompt_base_) pages_.pop();
            end_prompt(context, {});
        }
        return;
    }
    if (!source_) return;
    Status status = source_->handle_event(context, pages_, event);
    if (!status) log::write("menu: {}", status.error().text());
}

void MenuRecord::end_prompt(ModContext& context, Optional<Str> text) {
    bool back_to_menu = prompt_base_ > 0 && is_open();
    prompt_shown_ = false;
    prompt_base_ = 0;
    // Back on the menu, the key that answered is still down and must not act there too; the
    // rest of this tick's inputs were meant for the prompt.
    if (back_to_menu)
        input_.clear_waiting();
    else
        input_.clear();
    context.input().hold_game_controls_until(context.now() + control_hold_ms);
    // The record lets go of the prompt before its handler runs, so closing the menu from inside
    // the handler can't answer it twice.
    TextPrompt prompt = std::move(prompt_);
    prompt_ = TextPrompt();
    answer(prompt, context, text);
    // `is_open` is asked again because the answer's handler may have closed the menu.
    if (!back_to_menu || !source_ || !is_open()) return;
    MenuEvent back;
    back.kind = MenuEvent::Kind::BackFromPrompt;
    back.page_id = pages_.top().id;
    back.row = pages_.top().selected;
    if (back.row < pages_.top().rows.size()) back.row_id = pages_.top().rows[back.row].id;
    deliver(context, back);
}

void MenuRecord::end_prompt_if_its_page_went(ModContext& context) {
    if (prompt_shown_ && pages_.size() <= prompt_base_) end_prompt(context, {});
}

void MenuRecord::keep_selection_on_a_row() {
    if (pages_.empty()) return;
    Page& page = pages_.top();
    u32 count = u32(page.rows.size());
    // With 3 rows, a selection of 7 becomes 2; without rows it becomes 0.
    if (page.selected >= count) page.selected = count == 0 ? 0 : count - 1;
    page.follow_selection();
}

} // namespace mirel::menu
