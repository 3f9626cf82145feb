// A second, minimal mod: shows that one CMake line builds a mod of its own, and that two mods
// share a game. It is the example of the README. On the bus it publishes an export, answers
// the `count` and `fail` commands, and logs every event it hears.
#include "mirel/mod.h"

namespace {

struct Waves {
    mirel::i64 count = 0;
};

void set_up(mirel::ModDefinition& mod) {
    mod.make_state<Waves>();
    mod.add_action("wave", [](mirel::ModContext& ctx) -> mirel::Status {
        ++ctx.state<Waves>().count;
        ctx.log("wave: at {} ms", ctx.now());
        return {};
    });
    mod.add_bus_export(9, "wave.style", "friendly");
    mod.add_bus_command("count",
                        [](mirel::ModContext& ctx, const mirel::Vec<mirel::bus::Value>&)
                            -> mirel::Result<mirel::Vec<mirel::bus::Value>> {
                            mirel::Vec<mirel::bus::Value> out;
                            out.push(mirel::bus::Value::integer(ctx.state<Waves>().count));
                            return out;
                        });
    mod.add_bus_command("fail",
                        [](mirel::ModContext&, const mirel::Vec<mirel::bus::Value>&)
                            -> mirel::Result<mirel::Vec<mirel::bus::Value>> {
                            return mirel::Error::failed("no waves today");
                        });
    mod.on_bus_event(mirel::bus_every_event,
                     [](mirel::ModContext& ctx, const mirel::BusEvent& e) -> mirel::Status {
                         mirel::i64 first = e.values.empty() ? 0 : e.values[0].as_int();
                         ctx.log("wave: heard {} from {} ({} value(s), first {})", e.name, e.sender,
                                 e.values.size(), first);
                         return {};
                     });
}

} // namespace

constinit const mirel::ModEntry mirel::linked_mod = {"mirel-wave", "1.0", &set_up};
