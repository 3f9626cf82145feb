/*
 * Derives a mod's bus name and its readable menu title from the mod's own name. The title is built
 * word by word, and the bus name stands in when no word is found.
 */
#include "bus/title.h"

#include "sys/upper_case.h"
#include "sys/utf8.h"

namespace mirel::bus {
namespace {

bool separator(char c) {
    return c == '_' || c == '-' || c == ' ';
}

} // namespace

String bus_name_of(Str mod_name) {
    if (mod_name.first(6) == Str("mirel-")) return String(mod_name);
    String name("mirel-");
    name.append(mod_name);
    return name;
}

String menu_title(Str mod_name, Str bus_name) {
    Str rest = mod_name;
    // Just one prefix is dropped: "mirel-night__rain-" becomes "Night Rain".
    if (rest.first(6) == Str("mirel_") || rest.first(6) == Str("mirel-")) rest = rest.drop(6);
    String title;
    usize at = 0;
    while (at < rest.size()) {
        while (at < rest.size() && separator(rest[at])) ++at;
        usize end = at;
        while (end < rest.size() && !separator(rest[end])) ++end;
        // Only separators were left, as after the last word of "rain-".
        if (end == at) break;
        Str word = rest.substr(at, end - at);
        if (!title.empty()) title.push(' ');
        Optional<utf8::Decoded> first = utf8::decode(word, 0);
        if (first) {
            sys::append_upper(title, first.value().scalar);
            // The rest of the word keeps its case. `length` is the first character's size in
            // bytes, which may be more than one.
            title.append(word.drop(first.value().length));
        } else {
            title.append(word);
        }
        at = end;
    }
    if (title.empty()) return String(bus_name);
    return title;
}

} // namespace mirel::bus
