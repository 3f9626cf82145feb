// A mod that uses the timers: `start` makes a 100 ms repeating timer and a one-shot that
// cancels it 250 ms later; each run logs the tick time it ran at.
#include "mirel/mod.h"

namespace {

void set_up(mirel::ModDefinition& mod) {
    mod.add_action("start", [](mirel::ModContext& ctx) -> mirel::Status {
        mirel::TimerId repeating =
            ctx.every(100, [](mirel::ModContext& c) { c.log("ticker: every at {} ms", c.now()); });
        ctx.after(250, [repeating](mirel::ModContext& c) {
            mirel::Status cancelled = c.cancel(repeating);
            if (cancelled)
                c.log("ticker: once at {} ms, timer {} cancelled", c.now(), repeating);
            else
                c.log("ticker: cancel failed: {}", cancelled.error().text());
        });
        return {};
    });
}

} // namespace

constinit const mirel::ModEntry mirel::linked_mod = {"mirel-ticker", "1.0", &set_up};
