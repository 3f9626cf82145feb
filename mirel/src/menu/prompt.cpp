/*
 * Makes a text prompt out of an ordinary menu page with a search field, and reads that page's
 * events back as waiting, accepted or cancelled. Typing therefore goes through the same search
 * edits as on a mod's page, with the same limit.
 */
#include "menu/prompt.h"

#include "i18n/translate.h"

namespace mirel::menu {
namespace {

// These must match the order in which `prompt_page` pushes its rows, since `prompt_event` tells OK
// from Cancel by row number alone.
constexpr u32 ok_row = 0;
constexpr u32 cancel_row = 1;

} // namespace

Page prompt_page(Str title, Str initial) {
    Vec<Row> rows;
    rows.push(Row::make(i18n::translate("prompt.ok"), RowKind::Button));
    // OK is selected when the prompt opens: its hint is where the player learns how to
    // replace the initial text instead of erasing it a character at a time.
    String help = i18n::translate("prompt.enter_accepts");
    help.append("; ");
    help.append(i18n::translate("prompt.delete_clears"));
    rows.back().set_value(initial).set_help(help.view());
    rows.push(Row::make(i18n::translate("prompt.cancel"), RowKind::Button));
    rows.back().set_help(i18n::translate("prompt.escape_cancels"));
    Page page = Page::make(title, std::move(rows));
    page.has_search = true;
    page.search = String(initial);
    page.id = prompt_page_id;
    return page;
}

PromptOutcome prompt_event(PageStack& pages, const MenuEvent& event) {
    switch (event.kind) {
    case MenuEvent::Kind::SearchChanged:
        if (!pages.empty() && pages.top().rows.size() > ok_row)
            pages.top().rows[ok_row].set_value(event.text);
        return PromptOutcome::Waiting;
    case MenuEvent::Kind::Activated:
        if (event.row == ok_row) return PromptOutcome::Accepted;
        if (event.row == cancel_row) return PromptOutcome::Cancelled;
        return PromptOutcome::Waiting;
    // Back on a prompt shown on its own empties the stack, which arrives here as `Closed`.
    case MenuEvent::Kind::Closed:
    case MenuEvent::Kind::Popped:
        return PromptOutcome::Cancelled;
    default:
        return PromptOutcome::Waiting;
    }
}

void answer(TextPrompt& prompt, ModContext& context, Optional<Str> text) {
    if (!prompt.answer) return;
    Status status = prompt.answer(context, text);
    if (!status) log::write("text prompt: the answer's handler failed: {}", status.error().text());
    // With the handler gone, a second call for the same prompt does nothing, whether or not the
    // first one failed.
    prompt.answer = TextAnswer();
}

} // namespace mirel::menu
