#include "sys/fatal.h"

#include "state/rt_state.h"
#include "sys/link.h"

namespace mirel::sys {

void FatalText::add(Str s) {
    for (char c : s)
        if (size_ < sizeof(text_) - 1) text_[size_++] = c;
    text_[size_] = '\0';
}

void FatalText::add_number(u64 n) {
    char digits[20];
    usize k = 0;
    do digits[k++] = char('0' + n % 10), n /= 10;
    while (n);
    while (k) add(Str(&digits[--k], 1));
}

namespace {

[[noreturn]] void report(const FatalText& description) {
    FatalText out;
    out.add("mirel: FATAL: ");
    out.add(description.view());
    out.add("\r\n");
    // A fault inside the report itself (a service the log uses is missing, a check fails
    // while the log writes) must not come back here forever: a second report goes only to
    // the debugger output, which needs no lock and no file. The sink (the log) sends the
    // line to the debugger output itself, then to its file.
    FatalRoute& route = rt_state().fatal;
    bool again = route.begin_report();
    FatalSink sink = route.sink();
    if (sink && !again)
        sink(out.c_str());
    else
        link::debug_output(out.c_str());
    link::abort_process();
}

} // namespace

void set_fatal_sink(FatalSink sink) {
    rt_state().fatal.set(sink);
}

void fatal_at(const char* file, int line, const char* reason) {
    Str path = Str::from_cstr(file);
    // Only the file name: the build machine's folders mean nothing to a player.
    for (usize i = path.size(); i > 0; --i)
        if (path[i - 1] == '/' || path[i - 1] == '\\') {
            path = path.drop(i);
            break;
        }
    FatalText description;
    description.add(path);
    description.add(":");
    description.add_number(line < 0 ? 0u : u64(line));
    description.add(": ");
    description.add(Str::from_cstr(reason));
    report(description);
}

void fatal(Str description) {
    FatalText text;
    text.add(description);
    report(text);
}

} // namespace mirel::sys
