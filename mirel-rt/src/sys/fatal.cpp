#include "sys/fatal.h"

#include "state/rt_state.h"
#include "sys/link.h"
#include "sys/str.h"

namespace mirel::sys {
namespace {

// A fixed buffer that never allocates: the fatal path may run because allocation failed.
struct FatalLine {
    char text[512];
    usize size = 0;
    void add(Str s) {
        for (char c : s)
            if (size < sizeof(text) - 1) text[size++] = c;
        text[size] = '\0';
    }
    void add_number(int n) {
        char digits[12];
        usize k = 0;
        unsigned v = n < 0 ? 0u : unsigned(n);
        do digits[k++] = char('0' + v % 10), v /= 10;
        while (v);
        while (k) add(Str(&digits[--k], 1));
    }
};

} // namespace

void set_fatal_sink(FatalSink sink) {
    rt_state().fatal.set(sink);
}

void fatal_at(const char* file, int line, const char* reason) {
    FatalLine out;
    out.text[0] = '\0';
    Str path = Str::from_cstr(file);
    // Only the file name: the build machine's folders mean nothing to a player.
    for (usize i = path.size(); i > 0; --i)
        if (path[i - 1] == '/' || path[i - 1] == '\\') {
            path = path.drop(i);
            break;
        }
    out.add("mirel: FATAL: ");
    out.add(path);
    out.add(":");
    out.add_number(line);
    out.add(": ");
    out.add(Str::from_cstr(reason));
    out.add("\r\n");
    // A fault inside the report itself (a service the log uses is missing, a check fails
    // while the log writes) must not come back here forever: a second report goes only to
    // the debugger output, which needs no lock and no file. The sink (the log) sends the
    // line to the debugger output itself, then to its file.
    FatalRoute& route = rt_state().fatal;
    bool again = route.begin_report();
    FatalSink sink = route.sink();
    if (sink && !again)
        sink(out.text);
    else
        link::debug_output(out.text);
    link::abort_process();
}

} // namespace mirel::sys
