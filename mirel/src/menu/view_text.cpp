#include "menu/view_text.h"

#include "sys/format.h"

namespace mirel::menu {
namespace {

// Between the parts of the line, as between the button prompts of a hint line.
constexpr Str part_gap = "   ";
constexpr Str cursor = "_";
constexpr Str keyboard_keys = "[Up/Down] [Enter] [Esc]";

constexpr bool continuation(char c) {
    return (u8(c) & 0xC0) == 0x80;
}

// Line breaks would be the box's to interpret; zero bytes would end the text early.
void append_flat(String& out, Str text) {
    for (char c : text) {
        if (c == '\0') continue;
        out.push(c == '\t' || c == '\n' || c == '\r' ? ' ' : c);
    }
}

void append_row(String& out, const ViewRow& row) {
    append_flat(out, row.label);
    bool is_switch = row.kind == RowKind::SwitchOff || row.kind == RowKind::SwitchOn;
    if (is_switch) {
        out.append(row.kind == RowKind::SwitchOn ? Str(": on") : Str(": off"));
        if (!row.value.empty()) {
            out.append(" (");
            append_flat(out, row.value);
            out.push(')');
        }
    } else if (!row.value.empty()) {
        out.append(": ");
        append_flat(out, row.value);
    }
    if (row.kind == RowKind::Submenu) out.append(" >");
}

// The keys that act, with the gap before them; short enough for a buffer on the stack, so that a
// menu drawn every tick allocates nothing for them.
struct Keys {
    char text[64];
    usize size = 0;

    void add(Str part) {
        for (char c : part)
            if (size < sizeof(text)) text[size++] = c;
    }
    Str view() const { return Str(text, size); }
};

Keys keys_that_act(const ViewTextStyle& style) {
    Keys keys;
    keys.add(part_gap);
    if (!style.pad) {
        keys.add(keyboard_keys);
        return keys;
    }
    keys.add("(");
    keys.add(pad::prompt_label(PadButton::DPadUp, style.buttons));
    keys.add("/");
    keys.add(pad::prompt_label(PadButton::DPadDown, style.buttons));
    keys.add(") (");
    keys.add(pad::prompt_label(PadButton::A, style.buttons));
    keys.add(") (");
    keys.add(pad::prompt_label(PadButton::B, style.buttons));
    keys.add(")");
    return keys;
}

// Everything before the keys.
void append_body(String& out, const MenuView& view, const ViewTextStyle& style) {
    const ViewRow* selected = view.selected >= 0 && usize(view.selected) < view.rows.size()
                                  ? &view.rows[usize(view.selected)]
                                  : nullptr;
    if (style.prompt) {
        append_flat(out, view.title);
        out.append(": ");
        append_flat(out, view.search);
        out.append(cursor);
        if (selected) {
            out.append(part_gap);
            append_flat(out, selected->label);
        }
        return;
    }
    append_flat(out, view.title);
    format_into(out, " {}/{}", view.position, view.row_count);
    if (view.has_search) {
        out.append(part_gap);
        append_flat(out, style.search_label);
        out.push(' ');
        append_flat(out, view.search);
        out.append(cursor);
    }
    if (selected) {
        out.append(part_gap);
        append_row(out, *selected);
    } else if (view.has_search) {
        out.append(part_gap);
        append_flat(out, style.no_matches);
    }
}

// The longest start of `text` within `limit` bytes that ends on a whole character.
usize whole_characters(Str text, usize limit) {
    if (text.size() <= limit) return text.size();
    usize end = limit;
    // A lead byte has at most three continuation bytes; past that the text is not UTF-8 here
    // and there is no character to keep whole.
    for (usize back = 0; back < 3 && end > 0 && continuation(text[end]); ++back) --end;
    if (continuation(text[end])) return limit;
    return end;
}

} // namespace

void write_view_text(String& out, const MenuView& view, const ViewTextStyle& style) {
    Keys keys = keys_that_act(style);
    out.clear();
    append_body(out, view, style);
    out.truncate(whole_characters(out.view(), view_text_limit - keys.size));
    out.append(keys.view());
}

} // namespace mirel::menu
