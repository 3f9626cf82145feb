/*
 * Walks the format from one '%' to the next, copying the text between and taking one argument for
 * each `%s` or `%zu`, in order.
 */
#include "sys/c_format.h"

namespace mirel::sys {

void add_c_format(FatalText& out, const char* format, va_list args) {
    Str rest = Str::from_cstr(format);
    while (!rest.empty()) {
        usize percent = rest.find('%');
        out.add(rest.first(percent));
        if (percent == Str::npos) return;
        // `rest` now begins with '%', so the tests below look only at its first bytes.
        rest = rest.drop(percent);
        if (rest.substr(0, 2) == Str("%%")) {
            out.add("%");
            rest = rest.drop(2);
        } else if (rest.substr(0, 2) == Str("%s")) {
            const char* text = va_arg(args, const char*);
            out.add(text ? Str::from_cstr(text) : Str("(null)"));
            rest = rest.drop(2);
        } else if (rest.substr(0, 3) == Str("%zu")) {
            out.add_number(va_arg(args, usize));
            rest = rest.drop(3);
        } else {
            // A single '%' ending the format lands here too.
            out.add(rest);
            return;
        }
    }
}

} // namespace mirel::sys
