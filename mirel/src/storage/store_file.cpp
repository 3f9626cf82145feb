#include "storage/store_file.h"

#include "sys/sort.h"
#include "sys/utf8.h"

namespace mirel::storage {
namespace {

constexpr Error bad_escape = Error::invalid_argument("a backslash starts no known escape");
constexpr Str byte_order_mark = "\xEF\xBB\xBF";

// One line without its line end; false when unreadable.
bool read_line(Str line, Vec<StoreEntry>& entries) {
    usize tab = line.find('\t');
    if (tab == Str::npos) return false;
    Result<String> key = unescape_store_text(line.first(tab));
    Result<String> value = unescape_store_text(line.drop(tab + 1));
    if (!key || !value || key.value().empty()) return false;
    entries.push(StoreEntry{key.take(), value.take()});
    return true;
}

// A repeated key keeps the position of its first line and the value of its last. Sorted
// indices rather than a search per line: a large file must not cost quadratic time.
void merge_repeated_keys(Vec<StoreEntry>& entries) {
    if (entries.size() < 2) return;
    Vec<u32> order;
    order.reserve(entries.size());
    for (usize i = 0; i < entries.size(); ++i) order.push(u32(i));
    sort(order.data(), order.size(), [&entries](u32 a, u32 b) {
        int c = entries[a].key.view().compare(entries[b].key.view());
        return c < 0 || (c == 0 && a < b);
    });
    Vec<u8> repeated(entries.size(), u8{0});
    for (usize run = 0; run < order.size();) {
        usize end = run + 1;
        while (end < order.size() && entries[order[end]].key == entries[order[run]].key.view())
            ++end;
        if (end - run > 1) {
            entries[order[run]].value = std::move(entries[order[end - 1]].value);
            for (usize i = run + 1; i < end; ++i) repeated[order[i]] = 1;
        }
        run = end;
    }
    usize kept = 0;
    for (usize i = 0; i < entries.size(); ++i) {
        if (repeated[i]) continue;
        if (kept != i) entries[kept] = std::move(entries[i]);
        ++kept;
    }
    entries.truncate(kept);
}

} // namespace

ReadStore read_store(Str bytes) {
    ReadStore store;
    // Only broken text is repaired: a copy would double what a large file costs.
    String decoded;
    Str text = bytes;
    if (!utf8::valid(bytes)) {
        decoded = utf8::decode_lossy(bytes);
        text = decoded.view();
    }
    // An editor may put a mark first; it is no part of the first key or comment.
    if (text.starts_with(byte_order_mark)) text = text.drop(byte_order_mark.size());
    // LF, CRLF and a lone CR all end a line: the store writes every CR of a key or value as
    // `\r`, so a raw one only comes from an editor that ends lines with it. A CRLF leaves an
    // empty line behind, which is skipped.
    for (usize start = 0; start < text.size();) {
        usize end = start;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
        Str line = text.substr(start, end - start);
        start = end + 1;
        if (line.empty() || line.starts_with('#')) continue;
        if (!read_line(line, store.entries)) ++store.unreadable;
    }
    merge_repeated_keys(store.entries);
    return store;
}

String write_store(const Vec<StoreEntry>& entries) {
    usize size = store_header.size() + 1;
    for (const StoreEntry& entry : entries) size += entry.key.size() + entry.value.size() + 2;
    String text;
    text.reserve(size + size / 8);
    text.append(store_header);
    text.push('\n');
    for (const StoreEntry& entry : entries) {
        append_store_escaped(text, entry.key);
        text.push('\t');
        append_store_escaped(text, entry.value);
        text.push('\n');
    }
    return text;
}

void append_store_escaped(String& out, Str text) {
    usize plain_from = 0;
    for (usize i = 0; i < text.size(); ++i) {
        Str escape;
        switch (text[i]) {
        case '\\':
            escape = "\\\\";
            break;
        case '\t':
            escape = "\\t";
            break;
        case '\n':
            escape = "\\n";
            break;
        case '\r':
            escape = "\\r";
            break;
        default:
            continue;
        }
        out.append(text.substr(plain_from, i - plain_from));
        out.append(escape);
        plain_from = i + 1;
    }
    out.append(text.drop(plain_from));
}

Result<String> unescape_store_text(Str text) {
    String out;
    out.reserve(text.size());
    usize plain_from = 0;
    for (usize i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') continue;
        out.append(text.substr(plain_from, i - plain_from));
        if (i + 1 == text.size()) return bad_escape;
        switch (text[++i]) {
        case '\\':
            out.push('\\');
            break;
        case 't':
            out.push('\t');
            break;
        case 'n':
            out.push('\n');
            break;
        case 'r':
            out.push('\r');
            break;
        default:
            return bad_escape;
        }
        plain_from = i + 1;
    }
    out.append(text.drop(plain_from));
    return out;
}

bool storable_key(Str key) {
    return !key.empty() && !key.starts_with('#') && utf8::valid(key);
}

Optional<usize> find_entry(const Vec<StoreEntry>& entries, Str key) {
    for (usize i = 0; i < entries.size(); ++i)
        if (entries[i].key == key) return i;
    return {};
}

} // namespace mirel::storage
