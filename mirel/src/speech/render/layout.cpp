/*
 * Cleans speech text and breaks it into lines that fit a box, measuring everything through the
 * caller's TextMetrics. The two append functions come first: lay_out() expects text they have
 * already evened out, with single spaces and valid UTF-8. It then fixes the label's room, collects
 * lines as byte ranges of the text, shortens the last one if text is left over, and only then
 * writes the result and its size.
 */
#include "speech/render/layout.h"

#include "sys/utf8.h"

namespace mirel::speech {
namespace {

constexpr Str replacement = "\xEF\xBF\xBD";
constexpr usize most_lines = 8;

bool is_control(u32 scalar) {
    return scalar < 0x20 || scalar == 0x7F;
}

// Byte length of the scalar starting at `pos` of a text this file evened out (valid UTF-8).
usize scalar_length(Str text, usize pos) {
    // The fallback of 1 keeps the loops that step by this length moving.
    Optional<utf8::Decoded> decoded = utf8::decode(text, pos);
    return decoded ? decoded.value().length : 1;
}

struct Span {
    usize begin = 0, end = 0;
};

// Measures byte ranges of one text at one size; it refers to the metrics, so it must not outlive
// them.
class Wrapper {
  public:
    Wrapper(Str text, float size, const TextMetrics& metrics)
        : text_(text), size_(size), metrics_(metrics) {}

    float width(usize begin, usize end) const {
        return metrics_.width(text_.substr(begin, end - begin), size_);
    }
    bool fits(usize begin, usize end, float room) const { return width(begin, end) <= room; }

    // The end of the longest run of whole characters from `begin` that fits, at least one.
    usize fitting_end(usize begin, usize end, float room) const {
        // The first character is taken unmeasured, so a line always advances even when nothing
        // fits its room.
        usize fit = begin + scalar_length(text_, begin);
        for (usize next = fit; next < end;) {
            next += scalar_length(text_, next);
            if (!fits(begin, next, room)) break;
            fit = next;
        }
        return fit < end ? fit : end;
    }

  private:
    Str text_;
    float size_;
    const TextMetrics& metrics_;
};

// `label` cut with "…" where it would pass `room` at `size`.
void append_cut_label(String& out, Str label, float size, float room, const TextMetrics& metrics) {
    Wrapper wrap(label, size, metrics);
    if (wrap.fits(0, label.size(), room)) {
        out.append(label);
        return;
    }
    // The mark's own width is counted with each longer prefix; if not even one character fits
    // beside it, only the mark is written.
    float mark = metrics.width(ellipsis, size);
    usize end = 0;
    for (usize next = 0; next < label.size();) {
        next += scalar_length(label, next);
        if (wrap.width(0, next) + mark > room) break;
        end = next;
    }
    out.append(label.first(end));
    out.append(ellipsis);
}

} // namespace

// A space is owed when white space is met and written only before the next kept character, so "  a
// b " gives "a b" with nothing at either end.
void append_even_spaced(String& out, Str text) {
    bool space_due = false;
    bool any = false;
    for (usize pos = 0; pos < text.size();) {
        Optional<utf8::Decoded> decoded = utf8::decode(text, pos);
        u32 scalar = decoded ? decoded.value().scalar : 0xFFFD;
        usize length = decoded ? decoded.value().length : 1;
        if (utf8::is_space(scalar)) {
            space_due = any;
        } else if (!is_control(scalar)) {
            if (space_due) out.push(' ');
            space_due = false;
            any = true;
            out.append(decoded ? text.substr(pos, length) : replacement);
        }
        // An invalid sequence is passed one byte at a time, each byte giving its own replacement
        // character.
        pos += length;
    }
}

void append_label_line(String& out, Str glyph, Str label) {
    usize start = out.size();
    append_even_spaced(out, glyph);
    bool has_glyph = out.size() > start;
    usize label_start = out.size();
    if (has_glyph) out.push(' ');
    append_even_spaced(out, label);
    // If the label added nothing, the separating space goes too: a glyph with an empty label
    // leaves just the glyph.
    if (out.size() == label_start + (has_glyph ? 1 : 0)) out.truncate(label_start);
}

void lay_out(LaidOut& out, Str text, Str label_line, u32 size_percent, LayoutBox box,
             const TextMetrics& metrics) {
    out.text.clear();
    out.label.clear();
    out.lines = 0;
    out.width = 0;
    float size = float(size_percent);
    float room = box.width_px - layout_margin_px;
    // Capping at `most_lines` keeps `count` inside the fixed array below, whatever the box asks
    // for.
    usize max_lines = box.max_lines < most_lines ? box.max_lines : most_lines;

    // The label first: an inline one takes its room from the first line, at most half of it.
    float label_width = 0;
    float first_room = room;
    if (!label_line.empty()) {
        if (box.label_inline) {
            // In the subtitle box the room is 900 − 20 = 880, so the label and its ": " share 440;
            // if they measure 110 together, 770 is left for the first line's words.
            float end = metrics.width(subtitle_label_end, size);
            append_cut_label(out.label, label_line, size, room * 0.5f - end, metrics);
            label_width = metrics.width(out.label.view(), size) + end;
            first_room = room - label_width;
        } else {
            float label_size = size * bubble_label_scale;
            append_cut_label(out.label, label_line, label_size, room, metrics);
            label_width = metrics.width(out.label.view(), label_size);
        }
    }

    Span lines[most_lines];
    usize count = 0;
    bool cut = false;
    Wrapper wrap(text, size, metrics);
    usize pos = 0;
    while (pos < text.size()) {
        if (text[pos] == ' ') {
            ++pos;
            continue;
        }
        // Spaces are skipped before this test, so the text counts as cut only if a visible
        // character is left over.
        if (count == max_lines) {
            cut = true;
            break;
        }
        float line_room = count == 0 ? first_room : room;
        // As many whole words as fit from `pos`; a first word too wide is broken.
        usize end = text.find(' ', pos);
        if (end == Str::npos) end = text.size();
        if (!wrap.fits(pos, end, line_room)) {
            end = wrap.fitting_end(pos, end, line_room);
        } else {
            // Each try measures the whole run from `pos`, so the spaces between the words count
            // towards the width.
            while (end < text.size()) {
                usize next = text.find(' ', end + 1);
                if (next == Str::npos) next = text.size();
                if (!wrap.fits(pos, next, line_room)) break;
                end = next;
            }
        }
        lines[count++] = Span{pos, end};
        pos = end;
    }

    if (cut && count > 0) {
        // The last line gives up words, or characters, until the "…" fits after it.
        Span& last = lines[count - 1];
        float last_room = count == 1 ? first_room : room;
        float mark = metrics.width(ellipsis, size);
        // Whole words go first: "alpha beta gamma" shrinks to "alpha beta", then "alpha", and only
        // then by single characters.
        while (last.end > last.begin && wrap.width(last.begin, last.end) + mark > last_room) {
            Str shown = text.substr(last.begin, last.end - last.begin);
            usize space = shown.rfind(' ');
            if (space != Str::npos && space > 0) {
                last.end = last.begin + space;
            } else {
                usize keep = last.begin;
                for (usize next = last.begin; next < last.end;) {
                    next += scalar_length(text, next);
                    if (next < last.end) keep = next;
                }
                // One character is left and can't be given up, so the mark follows it even if the
                // line ends up too wide.
                if (keep == last.begin) break;
                last.end = keep;
            }
        }
    }

    for (usize i = 0; i < count; ++i) {
        if (i) out.text.push(wrapped_line_break);
        out.text.append(text.substr(lines[i].begin, lines[i].end - lines[i].begin));
        float w = wrap.width(lines[i].begin, lines[i].end);
        if (i + 1 == count && cut) {
            out.text.append(ellipsis);
            w += metrics.width(ellipsis, size);
        }
        // An inline label stands in front of the first line, so that line's width includes it.
        if (i == 0 && box.label_inline) w += label_width;
        if (w > out.width) out.width = w;
    }
    out.lines = u32(count);
    // Covers a bubble label wider than its lines, and a label with no text under it.
    if (label_width > out.width) out.width = label_width;
    float pitch = metrics.line_height(size);
    out.height = float(out.lines) * pitch;
    // With a pitch of 20, two lines and a bubble label take 40 + 17 = 57.
    if (!out.label.empty() && !box.label_inline) out.height += pitch * bubble_label_scale;
}

} // namespace mirel::speech
