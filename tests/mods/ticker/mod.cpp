// A mod that uses the timers: `start` makes a 100 ms repeating timer and a one-shot that
// cancels it 250 ms later; each run logs the tick time it ran at.
#include "mirel/mod.h"

namespace {

void set_up(mirel::ModDefinition& mod) {
    mod.add_action("start", [](mirel::ModContext& ctx) -> mirel::Status {
        mirel::TimerId repeating =
            ctx.timers().every(100, [](mirel::ModContext& c) -> mirel::Status {
                c.log("ticker: every at {} ms", c.now());
                return {};
            });
        ctx.timers().after(250, [repeating](mirel::ModContext& c) -> mirel::Status {
            MIREL_TRY(c.timers().cancel(repeating));
            c.log("ticker: once at {} ms, timer {} cancelled", c.now(), repeating);
            return {};
        });
        return {};
    });
}

} // namespace

constinit const mirel::ModEntry mirel::linked_mod = {"mirel-ticker", "1.0", &set_up};
