// The bus as a mod uses it: registrations on the definition, and `ctx.bus()` posting, calling,
// queueing another mod's action and listing, on a bus and running alone. The other mod is
// played by the test on the same block, with an entry function of its own.
#include "bus/calls.h"
#include "bus/values.h"
#include "bus_test_support.h"
#include "runtime/runtime.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace mirel::testing {
namespace {

// What the `act` action does on its next run. It is global because the set-up is a plain function
// and its handlers capture nothing.
std::function<void(ModContext&)> g_action;
std::vector<std::string> g_heard;

std::string text(Str s) {
    return std::string(s.data(), s.size());
}

// Registers the good entries first and the faulty ones after them, so that a duplicate is always
// the later of the two and the first must win.
void api_mod_setup(ModDefinition& def) {
    def.add_action("act", [](ModContext& ctx) -> Status {
        if (g_action) g_action(ctx);
        return {};
    });
    def.add_bus_export(7, "x.count", "3");
    def.add_bus_command(
        "double", [](ModContext& ctx, const Vec<bus::Value>& args) -> Result<Vec<bus::Value>> {
            // Asks whether the value is whole, not how it was sent: a `number` of 21.0 is accepted
            // and gives 42.
            if (args.size() != 1 || !args[0].integer_value())
                return Error::invalid_argument("one whole number");
            Vec<bus::Value> out;
            out.push(bus::Value::integer(args[0].integer_value().value() * 2));
            // Shows that a command gets a working context: the answer carries the mod's bus name,
            // which is the entry's name with `mirel-` in front.
            out.push(bus::Value::text(ctx.bus().name()));
            return out;
        });
    def.on_bus_event("x.ping", [](ModContext&, const BusEvent& e) -> Status {
        std::string line = text(e.name) + " from " + text(e.sender);
        // Appends each value, so a ping with the integer 4 is recorded as "x.ping from
        // mirel-api_test 4".
        for (const bus::Value& v : e.values) line += " " + std::to_string(v.as_int());
        g_heard.push_back(line);
        return {};
    });
    // Each of these is refused at start-up with a line of its own.
    def.add_bus_export(3, "fake_menu", "Fake");
    def.add_bus_export(7, "", "x");
    // One byte over the limit of 47 for a name.
    def.add_bus_export(7, str(std::string(48, 'n')), "x");
    // One byte over the limit of 119 for a value.
    def.add_bus_export(7, "x.long", str(std::string(120, 'v')));
    def.add_bus_export(7, "x.count", "4");
    // Returns an empty list, unlike the first `double`, so a test that gets 42 back also proves
    // that this one did not replace it.
    def.add_bus_command("double",
                        [](ModContext&, const Vec<bus::Value>&) -> Result<Vec<bus::Value>> {
                            return Vec<bus::Value>();
                        });
    // The byte 0xFF cannot occur in UTF-8, so the name is refused.
    def.on_bus_event("s\xff", [](ModContext&, const BusEvent&) -> Status { return {}; });
}
constexpr ModEntry api_mod = {"api_test", "1.0", &api_mod_setup};

// The other mod's entry function: "echo" sends its arguments back, "fail" fails with a text,
// "busy" is busy; op 3 records the action asked for.
std::vector<std::string> g_other_queued;
// Follows the bus calling convention: the name and the arguments come with lengths, the answer
// goes into the caller's buffer of `capacity` bytes, and the return value says how the call ended.
MIREL_MSABI i32 other_entry(u32 op, const char* name, u64 name_length, const u8* arguments,
                            u64 argument_length, u8* output, u64 capacity, u64* output_length) {
    std::string command(name, std::size_t(name_length));
    *output_length = 0;
    // Tested before the command names, so an action may have any name, even one that is also a
    // command here.
    if (op == bus::queue_action_op) {
        g_other_queued.push_back(command);
        return bus::status::done;
    }
    if (command == "echo") {
        // Refused before copying, since the buffer belongs to the caller.
        if (argument_length > capacity) return bus::status::too_long;
        // With no arguments the pointer may be null, and `memcpy` must not be given a null pointer
        // even for zero bytes.
        if (argument_length) std::memcpy(output, arguments, std::size_t(argument_length));
        *output_length = argument_length;
        return bus::status::done;
    }
    if (command == "fail") {
        // 11 is the length of the text without its closing zero; the reader goes by the length
        // alone.
        std::memcpy(output, "out of fuel", 11);
        *output_length = 11;
        return bus::status::failed;
    }
    if (command == "busy") return bus::status::busy;
    return bus::status::no_such_name;
}

// Starts the mod on fake bus memory and attaches a second mod to the same block, so that both
// sides of the bus can be looked at in one process.
class BusApiTest : public ModuleTest {
  protected:
    const ModEntry* mod_under_test() const override { return &api_mod; }
    void SetUp() override {
        ModuleTest::SetUp();
        g_action = nullptr;
        g_heard.clear();
        g_other_queued.clear();
        // The memory, the platform and the clock must be in place before the input call, because
        // start-up attaches to the bus there.
        memory.set_available(available());
        rt_state().bus_platform = &memory.platform();
        host().set_time_ms(10000);
        mod.input_call(); // start-up
        ASSERT_NE(runtime(), nullptr);
        ASSERT_EQ(runtime()->bus().attached(), available());
        if (available()) {
            // Attached after the mod under test, so it gets slot 1 and its export comes after the
            // mod's own. Its time of 10000 ms is never renewed, which the listing test relies on.
            ASSERT_TRUE(attach_mod(other, memory, "mirel-other", 10000, {{9, "o.flag", "on"}},
                                   reinterpret_cast<u64>(&other_entry)));
        }
    }
    void TearDown() override {
        g_action = nullptr;
        // Done while `memory` still exists, as the module's bus works on the fake platform inside
        // it.
        module::recreate_state_for_tests(nullptr);
        ModuleTest::TearDown();
    }
    // Called from `SetUp`, not from a constructor, so the override of a derived fixture takes
    // effect.
    virtual bool available() const { return true; }
    Runtime* runtime() { return module_state().entry.runtime_for_tests(); }
    // Views the start of the fake memory as the shared block; this has a meaning only once a mod
    // has attached.
    bus::Block& block() { return *reinterpret_cast<bus::Block*>(memory.bytes(0)); }
    // Runs `body` inside the mod's action on the next tick.
    void in_action(std::function<void(ModContext&)> body) {
        // The body runs within the `frame` call, so it may capture the test's locals by reference;
        // it is dropped afterwards. A failed ASSERT inside it leaves the body only, and the rest
        // of the test goes on.
        g_action = std::move(body);
        ASSERT_TRUE(module_state().queue.push("act").ok());
        mod.frame();
        g_action = nullptr;
    }
    FakeBusMemory memory;
    bus::Attachment other;
};

TEST_F(BusApiTest, TheSetUpsExportsArePublishedFirstAndBadRegistrationsReported) {
    const bus::ExportEntry& own = block().exports[0];
    EXPECT_EQ(own.owner, 1);
    EXPECT_EQ(own.kind, 7);
    EXPECT_EQ(std::string(own.name), "x.count");
    EXPECT_EQ(std::string(own.value), "3");
    // The set-up does not register this one: the module publishes it itself, after the mod's own
    // exports.
    EXPECT_EQ(std::string(block().exports[1].name), "speech_host");
    EXPECT_EQ(std::string(block().exports[2].name), "o.flag"); // the other mod's, after

    std::vector<std::string> lines = log_messages();
    // These lines may stand anywhere in the log; their order is not checked.
    const char* expected[] = {
        "config: bus export `fake_menu`: kind 3 is the framework's own (3, 4 and 5 are); not "
        "published",
        "config: bus export name `` is not 1 to 47 bytes of UTF-8; not published",
        "config: bus export `x.long`: the value is not at most 119 bytes of UTF-8; not published",
        "config: bus export `x.count` of kind 7 registered twice; keeping the first",
        "config: bus command `double` registered twice; keeping the first",
    };
    for (const char* line : expected) {
        SCOPED_TRACE(line);
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end());
    }
    std::string long_name = "config: bus export name `" + std::string(48, 'n') +
                            "` is not 1 to 47 bytes of UTF-8; not published";
    EXPECT_NE(std::find(lines.begin(), lines.end(), long_name), lines.end());
    // Only the start of the line is compared, which leaves open how the invalid byte is shown.
    bool handler_refused = false;
    for (const std::string& line : lines)
        handler_refused |= line.rfind("config: bus event handler for `", 0) == 0;
    EXPECT_TRUE(handler_refused);
}

// Goes through each way a call can end: values, a failure with text, a busy mod, an unknown
// command and an absent mod. The calls are made from inside a tick, as a mod would make them.
TEST_F(BusApiTest, AModCallsAnotherModsCommandsAndGetsValuesOrAnError) {
    in_action([](ModContext& ctx) {
        Vec<bus::Value> args;
        args.push(bus::Value::integer(-5));
        args.push(bus::Value::text("hi"));
        bus::CommandAnswer echo = ctx.bus().call("mirel-other", "echo", args);
        ASSERT_TRUE(echo.result.ok());
        ASSERT_EQ(echo.result.value().size(), 2u);
        EXPECT_EQ(echo.result.value()[0].as_int(), -5);
        EXPECT_EQ(text(echo.result.value()[1].as_str()), "hi");

        // The other mod's text does not travel in the error, which only says `Failed`, but beside
        // it in `failure_text`.
        bus::CommandAnswer fail = ctx.bus().call("mirel-other", "fail", {});
        ASSERT_FALSE(fail.result.ok());
        EXPECT_EQ(fail.result.error().kind(), ErrorKind::Failed);
        EXPECT_EQ(text(fail.failure_text.view()), "out of fuel");

        struct Case {
            Str mod, command;
            ErrorKind kind;
        };
        const Case cases[] = {
            {"mirel-other", "busy", ErrorKind::Busy},
            {"mirel-other", "nope", ErrorKind::NoSuchExport},
            {"mirel-nobody", "echo", ErrorKind::NoSuchExport},
            // This mod itself is inside its tick.
            {"mirel-api_test", "double", ErrorKind::Busy},
        };
        // None of these answers brings a text, so the caller has only the kind to go by. An
        // unknown command and an absent mod give the same kind.
        for (const Case& c : cases) {
            SCOPED_TRACE(text(c.command));
            bus::CommandAnswer answer = ctx.bus().call(c.mod, c.command, {});
            ASSERT_FALSE(answer.result.ok());
            EXPECT_EQ(answer.result.error().kind(), c.kind);
            EXPECT_TRUE(answer.failure_text.empty());
        }

        // The other entry function accepts any action name, so this shows only that the request
        // arrived; it is checked after the tick.
        EXPECT_TRUE(ctx.bus().queue_action("mirel-other", "wave").ok());
        Status absent = ctx.bus().queue_action("mirel-nobody", "wave");
        ASSERT_FALSE(absent.ok());
        EXPECT_EQ(absent.error().kind(), ErrorKind::NoSuchExport);
    });
    EXPECT_EQ(g_other_queued, std::vector<std::string>{"wave"});
}

// Called from outside the mod's tick. The same command called from within it answers `Busy`, as
// the test above shows.
TEST_F(BusApiTest, ARegisteredCommandServesOtherModsWithTheContext) {
    Vec<bus::Value> args;
    args.push(bus::Value::number(21.0));
    bus::CommandAnswer answer =
        bus::call_command(memory.platform(), block(), "mirel-api_test", "double", args, 10000);
    ASSERT_TRUE(answer.result.ok());
    ASSERT_EQ(answer.result.value().size(), 2u);
    EXPECT_EQ(answer.result.value()[0].as_int(), 42);
    EXPECT_EQ(text(answer.result.value()[1].as_str()), "mirel-api_test");

    bus::CommandAnswer refused =
        bus::call_command(memory.platform(), block(), "mirel-api_test", "double", {}, 10000);
    ASSERT_FALSE(refused.result.ok());
    // The handler returned `invalid_argument`, but across the bus the kind becomes `Failed`, and
    // the original one survives only in the text.
    EXPECT_EQ(refused.result.error().kind(), ErrorKind::Failed);
    EXPECT_EQ(text(refused.failure_text.view()), "invalid argument: one whole number");
}

// A posted event goes to the other mods through the block and to the mod's own handlers in its
// next tick.
TEST_F(BusApiTest, PostedEventsReachOtherModsAndComeBackToTheModsOwnHandlers) {
    in_action([](ModContext& ctx) {
        Vec<bus::Value> values;
        values.push(bus::Value::integer(4));
        EXPECT_TRUE(ctx.bus().post("x.ping", values).ok());
        // Empty, not UTF-8, and with a zero byte inside; the length 3 is spelled out so that this
        // zero is part of the name.
        const Str bad_names[] = {"", "s\xff", Str("a\0b", 3)};
        for (Str name : bad_names) {
            Status status = ctx.bus().post(name, {});
            ASSERT_FALSE(status.ok());
            EXPECT_EQ(status.error().kind(), ErrorKind::InvalidArgument);
        }
        Vec<bus::Value> too_many;
        // Each integer takes 9 bytes, so 50 of them make 450, more than one event may carry.
        for (int i = 0; i < 50; ++i) too_many.push(bus::Value::integer(i)); // 450 bytes
        EXPECT_EQ(ctx.bus().post("x.big", too_many).error().kind(), ErrorKind::InvalidArgument);
    });
    Vec<bus::ReceivedEvent> received;
    other.read_events(received);
    // Exactly one: the refused posts must have left nothing on the bus.
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(text(received[0].name()), "x.ping");
    EXPECT_EQ(text(received[0].sender()), "mirel-api_test");
    mod.frame();
    EXPECT_EQ(g_heard, std::vector<std::string>{"x.ping from mirel-api_test 4"});
}

// Exports are listed in the order they were published, across mods, and include the one the module
// adds itself.
TEST_F(BusApiTest, TheListingShowsEveryModAndExport) {
    in_action([](ModContext& ctx) {
        Vec<BusMod> mods = ctx.bus().mods();
        ASSERT_EQ(mods.size(), 2u);
        EXPECT_EQ(text(mods[0].name.view()), "mirel-api_test");
        EXPECT_EQ(text(mods[1].name.view()), "mirel-other");
        EXPECT_EQ(mods[1].slot, 1u);
        EXPECT_TRUE(mods[1].alive);
        std::vector<std::string> exports;
        for (const BusExport& e : ctx.bus().exports())
            exports.push_back(text(e.owner.view()) + " " + std::to_string(e.kind) + " " +
                              text(e.name.view()) + "=" + text(e.value.view()) +
                              (e.alive ? "" : " (gone)"));
        EXPECT_EQ(exports, (std::vector<std::string>{"mirel-api_test 7 x.count=3",
                                                     "mirel-api_test 5 speech_host=1",
                                                     "mirel-other 9 o.flag=on"}));
    });
    // Six seconds without the other's heartbeat: it is listed as gone, and not called.
    host().set_time_ms(16000);
    // The other mod last reported at 10000 ms. It keeps its place in the list with `alive` false,
    // while a call to it ends as if it were not there.
    in_action([](ModContext& ctx) {
        Vec<BusMod> mods = ctx.bus().mods();
        ASSERT_EQ(mods.size(), 2u);
        EXPECT_TRUE(mods[0].alive);
        EXPECT_FALSE(mods[1].alive);
        EXPECT_EQ(ctx.bus().call("mirel-other", "echo", {}).result.error().kind(),
                  ErrorKind::NoSuchExport);
    });
}

// Without a bus a mod still hears its own events, and everything aimed at another mod fails
// as if that mod were absent.
class BusApiAloneTest : public BusApiTest {
  protected:
    // `SetUp` then makes the bus memory unavailable, expects the mod to run unattached and leaves
    // the other mod out.
    bool available() const override { return false; }
};

TEST_F(BusApiAloneTest, EventsStayInsideTheModAndCallsFindNobody) {
    in_action([](ModContext& ctx) {
        EXPECT_FALSE(ctx.bus().attached());
        EXPECT_EQ(text(ctx.bus().name()), "mirel-api_test");
        Vec<bus::Value> values;
        values.push(bus::Value::integer(1));
        EXPECT_TRUE(ctx.bus().post("x.ping", values).ok());
        // No handler listens for this name and there is no bus to carry it, yet posting still
        // succeeds.
        EXPECT_TRUE(ctx.bus().post("x.other", {}).ok());
        // Names are checked even without a bus, so a mistake shows up when the mod runs alone too.
        EXPECT_EQ(ctx.bus().post("", {}).error().kind(), ErrorKind::InvalidArgument);
        EXPECT_EQ(ctx.bus().call("mirel-other", "echo", {}).result.error().kind(),
                  ErrorKind::NoSuchExport);
        EXPECT_EQ(ctx.bus().queue_action("mirel-other", "wave").error().kind(),
                  ErrorKind::NoSuchExport);
        EXPECT_TRUE(ctx.bus().mods().empty());
        EXPECT_TRUE(ctx.bus().exports().empty());
    });
    EXPECT_TRUE(g_heard.empty()) << "heard in the tick it was posted";
    mod.frame();
    EXPECT_EQ(g_heard, std::vector<std::string>{"x.ping from mirel-api_test 1"});
    // A further tick must not deliver the event again.
    mod.frame();
    EXPECT_EQ(g_heard.size(), 1u) << "heard twice";
}

} // namespace
} // namespace mirel::testing
