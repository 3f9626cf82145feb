/*
 * Keeps the mod's shown prompts in step with a board that is either shared over the bus or private
 * to the mod. show() posts a record and remembers the prompt; read_input() copies the board, marks
 * which remembered prompts have a live record there, and fires actions and holds controls for
 * those alone. show_line() takes its own copy into the same `records_`, and `live_` points into
 * it, so `records_` must not change between take() and the end of compose_line().
 */
#include "button_prompt/prompts.h"

#include "command/native_call.h"
#include "engine/fixed_build.h"
#include "game/help_text.h"
#include "registry/action_registry.h"
#include "state/rt_state.h"

namespace mirel::button_prompt {
namespace {

// The owner number of a mod alone with its private board.
constexpr u16 private_owner = 1;
constexpr Str duration_text = "a prompt is shown for at least 1 ms";

// (0, control identifier, 0): the game ignores that control while the prompt is up.
void hold_control(u32 id) {
    u64 address = engine::fixed_address(engine::fixed::disable_control);
    NativeEntry entry{address != 0, address};
    command::call_setter(entry, NativeArgs(0, id, 0));
}

} // namespace

Optional<u32> ButtonPrompts::find(Str name) const {
    for (usize i = 0; i < declared_.size(); ++i)
        if (declared_[i].name == name) return u32(i);
    return {};
}

RecordContent ButtonPrompts::content(u32 prompt) const {
    const detail::PromptDeclaration& p = declared_[prompt];
    // The text and key label are views into `declared_`, good only while that declaration stays in
    // place.
    return RecordContent{button_byte(p.button), p.order, p.text.view(), p.key_label.view()};
}

Board ButtonPrompts::board() {
    bus::Attachment& bus = rt_state().bus;
    if (bus.attached()) {
        bus::Block& block = *bus.block();
        // The cast needs the block's memory from `prompt_magic` on to be laid out as BoardMemory.
        // The bus lock goes along because other mods use the same board; the private board has one
        // user and gets no lock.
        return Board(reinterpret_cast<BoardMemory*>(&block.prompt_magic), &block.header.lock);
    }
    if (!private_board_) {
        private_board_ = make_box<BoardMemory>();
        __builtin_memset(private_board_.get(), 0, sizeof(BoardMemory));
    }
    return Board(private_board_.get(), nullptr);
}

u16 ButtonPrompts::owner() const {
    bus::Attachment& bus = rt_state().bus;
    // Slot 0 becomes owner 1, which leaves 0 free to mean none in LiveRecords::lowest_owner().
    return bus.attached() ? u16(bus.slot() + 1) : private_owner;
}

void ButtonPrompts::read_input(u64 now, u16 pressed, bool held_back, Vec<u32>& fired) {
    // Expired entries stay in `shown_` meanwhile, which does no harm to shown(): it compares the
    // expiry itself.
    if (held_back) return;
    shown_.erase_if([now](const Shown& s) { return s.expiry <= now; });
    if (shown_.empty()) return;
    if (!board().copy(records_)) return;
    u16 own = owner();
    for (Shown& s : shown_) {
        u8 button = button_byte(declared_[s.prompt].button);
        s.on_board = false;
        for (const bus::PromptRecord& record : records_)
            if (record.owner == own && record_button(record) == button && live(record, now))
                s.on_board = true;
    }
    for (usize b = 0; b < pad_button_count && pressed; ++b) {
        if (!(pressed & pad::button_mask(PadButton(b)))) continue;
        for (const Shown& s : shown_)
            if (s.on_board && declared_[s.prompt].button == PadButton(b))
                registry::fire(fired, declared_[s.prompt].action);
    }
    for (const Shown& s : shown_)
        if (s.on_board)
            for (u32 id : declared_[s.prompt].held_controls) hold_control(id);
}

void ButtonPrompts::show_line(u64 now, bool menu_up, bool keyboard_last) {
    PromptStyle style = label_style(now);
    // The menu may be drawn in the help-text box; the line goes up again once it closes.
    if (menu_up) {
        forget_line();
        return;
    }
    // Another program's memory: nothing on screen changes.
    if (!board().copy(records_)) return;
    live_.take(records_, now);
    if (!live_.empty() && live_.lowest_owner() != owner()) {
        // The box is now the lower owner's, so its text isn't cleared. Forgetting the line makes
        // this mod send it again once it is the lowest.
        forget_line();
        return;
    }
    if (!live_.empty()) compose_line(composed_, live_, keyboard_last, style);
    // Live records that name no button leave no line to show, as an empty board does.
    if (live_.empty() || composed_.empty()) {
        if (line_shown_) (void)game::clear_help_text();
        forget_line();
        return;
    }
    if (line_shown_ && line_.view() == composed_.view()) return;
    // Not taken (no UI object now): sent again on a later tick.
    line_shown_ = game::show_help_text(composed_.view());
    if (line_shown_) {
        line_.clear();
        line_.append(composed_.view());
    }
}

Status ButtonPrompts::show(Str name, u64 now, u64 duration_ms) {
    Optional<u32> prompt = find(name);
    if (!prompt) return Error::not_found();
    if (duration_ms == 0) return Error::invalid_argument(duration_text);
    // A sum that wraps comes out below `now` and is replaced by the largest u64. Shown at 1000 for
    // 500 ms, a prompt expires at 1500 and is no longer up at 1500 itself.
    u64 expiry = now + duration_ms < now ? ~u64{0} : now + duration_ms;
    // Posted first, so that a refusal by the board leaves `shown_` as it was. Showing a prompt
    // again only moves its expiry, which keeps one entry per prompt.
    MIREL_TRY(board().post(owner(), content(prompt.value()), expiry, now));
    for (Shown& s : shown_) {
        if (s.prompt != prompt.value()) continue;
        s.expiry = expiry;
        return {};
    }
    shown_.push(Shown{prompt.value(), expiry, false});
    return {};
}

Status ButtonPrompts::hide(Str name) {
    Optional<u32> prompt = find(name);
    if (!prompt) return Error::not_found();
    board().withdraw(owner(), content(prompt.value()));
    shown_.erase_if([&](const Shown& s) { return s.prompt == prompt.value(); });
    return {};
}

bool ButtonPrompts::shown(Str name, u64 now) const {
    Optional<u32> prompt = find(name);
    if (!prompt) return false;
    for (const Shown& s : shown_)
        if (s.prompt == prompt.value() && now < s.expiry) return true;
    return false;
}

void ButtonPrompts::release() {
    // Without this, a mod that has no prompts and no bus would make a private board just to empty
    // it.
    if (!declared()) return;
    board().free_all(owner());
    shown_.clear();
    if (line_shown_) (void)game::clear_help_text();
    forget_line();
}

} // namespace mirel::button_prompt
