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
    Optional<utf8::Decoded> decoded = utf8::decode(text, pos);
    return decoded ? decoded.value().length : 1;
}

struct Span {
    usize begin = 0, end = 0;
};

class Wrapper {
  public:
    Wrapper(Str text, u32 size, float room, const TextMetrics& metrics)
        : text_(text), size_(size), room_(room), metrics_(metrics) {}

    float width(usize begin, usize end) const {
        return metrics_.width(text_.substr(begin, end - begin), size_);
    }
    bool fits(usize begin, usize end) const { return width(begin, end) <= room_; }

    // The end of the longest run of whole characters from `begin` that fits, at least one.
    usize fitting_end(usize begin, usize end) const {
        usize fit = begin + scalar_length(text_, begin);
        for (usize next = fit; next < end;) {
            next += scalar_length(text_, next);
            if (!fits(begin, next)) break;
            fit = next;
        }
        return fit < end ? fit : end;
    }

  private:
    Str text_;
    u32 size_;
    float room_;
    const TextMetrics& metrics_;
};

} // namespace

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
    if (out.size() == label_start + (has_glyph ? 1 : 0)) out.truncate(label_start);
}

void lay_out(LaidOut& out, Str text, Str label_line, u32 size_percent, LayoutBox box,
             const TextMetrics& metrics) {
    out.text.clear();
    out.label.clear();
    out.lines = 0;
    out.width = 0;
    float room = box.width_px - layout_margin_px;
    usize max_lines = box.max_lines < most_lines ? box.max_lines : most_lines;

    Span lines[most_lines];
    usize count = 0;
    bool cut = false;
    Wrapper wrap(text, size_percent, room, metrics);
    usize pos = 0;
    while (pos < text.size()) {
        if (text[pos] == ' ') {
            ++pos;
            continue;
        }
        if (count == max_lines) {
            cut = true;
            break;
        }
        // As many whole words as fit from `pos`; a first word too wide is broken.
        usize end = text.find(' ', pos);
        if (end == Str::npos) end = text.size();
        if (!wrap.fits(pos, end)) {
            end = wrap.fitting_end(pos, end);
        } else {
            while (end < text.size()) {
                usize next = text.find(' ', end + 1);
                if (next == Str::npos) next = text.size();
                if (!wrap.fits(pos, next)) break;
                end = next;
            }
        }
        lines[count++] = Span{pos, end};
        pos = end;
    }

    if (cut && count > 0) {
        // The last line gives up words, or characters, until the "…" fits after it.
        Span& last = lines[count - 1];
        float mark = metrics.width(ellipsis, size_percent);
        while (last.end > last.begin && wrap.width(last.begin, last.end) + mark > room) {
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
            w += metrics.width(ellipsis, size_percent);
        }
        if (w > out.width) out.width = w;
    }
    out.lines = u32(count);

    u32 label_lines = 0;
    if (!label_line.empty()) {
        Wrapper label(label_line, size_percent, room, metrics);
        if (label.fits(0, label_line.size())) {
            out.label.append(label_line);
        } else {
            float mark = metrics.width(ellipsis, size_percent);
            usize end = 0;
            for (usize next = 0; next < label_line.size();) {
                next += scalar_length(label_line, next);
                if (label.width(0, next) + mark > room) break;
                end = next;
            }
            out.label.append(label_line.first(end));
            out.label.append(ellipsis);
        }
        float w = metrics.width(out.label.view(), size_percent);
        if (w > out.width) out.width = w;
        label_lines = 1;
    }
    out.height = float(out.lines + label_lines) * metrics.line_height(size_percent);
}

} // namespace mirel::speech
