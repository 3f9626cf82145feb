// A mod that uses the timers: `start` makes a 100 ms repeating timer and a one-shot that
// cancels it 250 ms later; each run logs the tick time it ran at. On the bus, `ping` lists the
// mods, posts an event, calls the wave mod's commands and queues its action.
#include "mirel/mod.h"

namespace {

using mirel::bus::Value;

constexpr mirel::Str wave = "mirel-wave";

mirel::Status ping(mirel::ModContext& ctx) {
    mirel::BusOps bus = ctx.bus();
    for (const mirel::BusMod& m : bus.mods())
        ctx.log("ticker: mod {} {}{}", m.name, m.version, m.alive ? "" : " (gone)");
    for (const mirel::BusExport& e : bus.exports())
        if (e.owner == wave) ctx.log("ticker: export {} {} = {}", e.kind, e.name, e.value);
    mirel::Vec<Value> values;
    values.push(Value::integer(ctx.now()));
    MIREL_TRY(bus.post("ticker.ping", values));
    mirel::bus::CommandAnswer count = bus.call(wave, "count", {});
    if (count.result)
        ctx.log("ticker: wave count {}", count.result.value()[0].as_int());
    else
        ctx.log("ticker: count failed: {}", count.result.error().text());
    mirel::bus::CommandAnswer fail = bus.call(wave, "fail", {});
    if (!fail.result)
        ctx.log("ticker: fail answered {} ({})", fail.result.error().text(), fail.failure_text);
    return bus.queue_action(wave, "wave");
}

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
    mod.add_action("ping", &ping);
    mod.on_bus_event("ticker.ping",
                     [](mirel::ModContext& ctx, const mirel::BusEvent& e) -> mirel::Status {
                         ctx.log("ticker: own ping back from {}", e.sender);
                         return {};
                     });
}

} // namespace

constinit const mirel::ModEntry mirel::linked_mod = {"mirel-ticker", "1.0", &set_up};
