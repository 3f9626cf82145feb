// The runtime on the bus: joining at start-up, the heartbeat, events handed to handlers, other
// mods' calls through the entry function, the shared controls and controller words, and
// leaving at unload. The other mods are played by the test on the same block.
#include "bus/calls.h"
#include "bus_test_support.h"
#include "game/image.h"
#include "pad/names.h"
#include "pad/reading.h"
#include "runtime/bus_entry.h"
#include "runtime/runtime.h"
#include "test_menu.h"

#include <atomic>
#include <cstring>
#include <thread>

namespace mirel::testing {
namespace {

// The setup is a plain function pointer and can't capture the fixture, so the state it shares with
// the tests is global and SetUp resets it.
MenuScript g_menu;
int g_waves = 0;

void bus_mod_setup(ModDefinition& def) {
    def.add_action("wave", [](ModContext&) -> Status {
        ++g_waves;
        return {};
    });
    (void)def.add_menu(scripted_menu(g_menu));
}
// The name is outside ASCII on purpose: its UTF-8 bytes must come through unchanged in the slot
// name, after the mirel- prefix, and in the value of the menu export.
constexpr ModEntry bus_mod = {"stre\xc3\x9f_test", "2.1", &bus_mod_setup};

class RuntimeBusTest : public ModuleTest {
  protected:
    const ModEntry* mod_under_test() const override { return &bus_mod; }
    // The platform and the clock must be in place before the first input call, since that call
    // starts the runtime and joins the bus. The other mod attaches afterwards, so this mod has
    // slot 0 and the other slot 1, both at time 10000.
    void SetUp() override {
        ModuleTest::SetUp();
        g_menu = MenuScript{};
        g_waves = 0;
        rt_state().bus_platform = &memory.platform();
        host().set_time_ms(10000);
        mod.input_call(); // start-up
        ASSERT_NE(runtime(), nullptr);
        ASSERT_TRUE(runtime()->bus().attached());
        ASSERT_TRUE(attach_mod(other, memory, "mirel-other", 10000));
    }
    // The module state is dropped while the fake memory still exists; the fixture's members are
    // destroyed only after TearDown has returned.
    void TearDown() override {
        module::recreate_state_for_tests(nullptr);
        ModuleTest::TearDown();
    }
    // Looked up on each call, because tests unload the mod and recreate the module state, after
    // which a pointer kept from earlier would be stale.
    Runtime* runtime() { return module_state().entry.runtime_for_tests(); }
    // Views the bytes of the fake memory as the block, so tests read and change the same data the
    // mods share.
    bus::Block& block() { return *reinterpret_cast<bus::Block*>(memory.bytes(0)); }
    const bus::Slot& slot() { return block().slots[0]; }
    // Encodes the values and posts them as the other mod. A failed assertion leaves only this
    // helper: the test is marked as failed but goes on.
    void post(Str name, const Vec<bus::Value>& values) {
        Vec<u8> payload;
        bus::encode(payload, values);
        ASSERT_TRUE(other.post_event(name, payload.data(), payload.size()).ok());
    }
    // The entry function called as another mod would, straight through the slot.
    i32 call_entry(u32 op, Str name, const Vec<u8>& arguments, std::string& out,
                   std::size_t capacity = 256) {
        auto entry = reinterpret_cast<bus::EntryFunction>(slot().entry);
        // One byte more than the entry is told about, so that a write just past the capacity
        // changes the 0xEE checked below.
        std::vector<std::uint8_t> buffer(capacity + 1, 0xEE);
        // Starts at a value that is no real length, so an entry that returns without setting it
        // can't pass for one that gave empty output.
        u64 length = 99;
        i32 status = entry(op, name.data(), name.size(), arguments.data(), arguments.size(),
                           buffer.data(), capacity, &length);
        out.assign(reinterpret_cast<const char*>(buffer.data()), std::size_t(length));
        EXPECT_EQ(buffer[capacity], 0xEE) << "written past the capacity";
        return status;
    }
    FakeBusMemory memory;
    // Declared after the memory it attaches to, and so destroyed before it.
    bus::Attachment other;
};

TEST_F(RuntimeBusTest, StartUpJoinsWithTheMenuPadAndSpeechExportsInOrder) {
    std::vector<std::string> lines = log_messages();
    char expected[160];
    std::snprintf(expected, sizeof expected,
                  "bus: at %#llx, mod slot 0 (generation 1), 5 export(s); 0 other mod(s) running",
                  static_cast<unsigned long long>(memory.address(0)));
    // The last line of the start-up; the test's own mod joined after it.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], expected);
    EXPECT_STREQ(slot().name, "mirel-stre\xc3\x9f_test");
    EXPECT_STREQ(slot().version, "2.1");
    EXPECT_EQ(slot().entry, reinterpret_cast<u64>(&bus_entry));
    // The chord export joins the displayed name of the default chord with the default hold time of
    // 600 ms, separated by a semicolon.
    String chord = pad::display_chord(0x0022);
    std::string pad_chord = std::string(chord.view().data(), chord.size()) + ";600";
    struct Row {
        int kind;
        std::string name, value;
    };
    // The rows stand in the order of the block's export table, so this checks positions as well as
    // contents.
    const Row rows[] = {{3, "menu", "Stre\xc3\x9f Test"},
                        {4, "pad_host", "4"},
                        {4, "pad_chord", pad_chord},
                        {5, "speech_host", "1"},
                        {6, "menu_keys", "F10"}};
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(i);
        const bus::ExportEntry& e = block().exports[i];
        // An owner is the slot index plus one, which leaves 0 to mark a free entry: slot 0 owns
        // its exports as 1.
        EXPECT_EQ(e.owner, 1);
        EXPECT_EQ(e.kind, rows[i].kind);
        EXPECT_EQ(std::string(e.name), rows[i].name);
        EXPECT_EQ(std::string(e.value), rows[i].value);
    }
    // The sixth entry is free, so nothing beyond the five expected exports was published.
    EXPECT_EQ(block().exports[5].owner, 0);
}

// frame() moves the clock on before the tick runs, so the heartbeat holds the new time: 10000 +
// 250 = 10250, then 10250 + 16 = 10266.
TEST_F(RuntimeBusTest, EveryTickWritesTheHeartbeatFirst) {
    mod.frame(250);
    EXPECT_EQ(slot().heartbeat, 10250u);
    mod.frame(16);
    EXPECT_EQ(slot().heartbeat, 10266u);
}

TEST_F(RuntimeBusTest, EventsGoToTheHandlersOfTheirNameAndOfEveryEvent) {
    std::vector<std::string> seen;
    // Builds a handler that writes down its own label, the event, the sender and the values. The
    // list is captured by reference and the label by value, since the label is a parameter that is
    // gone once record returns.
    auto record = [&seen](const char* who) {
        return [&seen, who](ModContext&, const BusEvent& e) -> Status {
            std::string line = std::string(who) + " " + std::string(e.name.data(), e.name.size()) +
                               " from " + std::string(e.sender.data(), e.sender.size());
            for (const bus::Value& v : e.values) line += " " + std::to_string(v.as_int());
            seen.push_back(line);
            // One handler fails after recording, to show that its error is logged and does not
            // keep the event from the handler registered for every event.
            return std::string(who) == "failing" ? Status(Error::not_found()) : Status();
        };
    };
    runtime()->bus().on_event("x.ping", record("failing"));
    runtime()->bus().on_event("*", record("all"));
    runtime()->bus().on_event("x.other", record("never"));
    mod.frame(); // the first election's line
    Vec<bus::Value> values;
    values.push(bus::Value::integer(7));
    post("x.ping", values);
    // These bytes don't decode as values, so the event reaches neither the handler of its name nor
    // the one for every event, and it adds no log line.
    const u8 broken[] = {9};
    ASSERT_TRUE(other.post_event("x.other", broken, 1).ok()); // dropped without a word
    post("x.pong", {});
    // Counted after the posts and before the tick, so the one new line must come from delivering
    // the events: it is the failing handler's.
    std::size_t before = log_messages().size();
    mod.frame();
    EXPECT_EQ(seen, (std::vector<std::string>{"failing x.ping from mirel-other 7",
                                              "all x.ping from mirel-other 7",
                                              "all x.pong from mirel-other"}));
    std::vector<std::string> lines = log_messages();
    ASSERT_EQ(lines.size(), before + 1);
    EXPECT_EQ(lines.back(), "event `x.ping` handler failed: nothing found");
}

// Runs commands in two ways: through call_command, which encodes and decodes for the caller, and
// through the raw entry, where the status number, the output bytes and the buffer limit can be
// seen.
TEST_F(RuntimeBusTest, CommandsAnswerWithTheirValuesOrAStatus) {
    ModBus& bus = runtime()->bus();
    bus.add_command("sum", [](ModContext&, const Vec<bus::Value>& args) -> Result<Vec<bus::Value>> {
        i64 total = 0;
        // A value that has no integer form counts as 0 instead of failing the command.
        for (const bus::Value& v : args) total += v.integer_value().value_or(0);
        Vec<bus::Value> out;
        out.push(bus::Value::integer(total));
        return out;
    });
    bus.add_command("fail", [](ModContext&, const Vec<bus::Value>&) -> Result<Vec<bus::Value>> {
        return Error::not_found();
    });
    bus.add_command("big", [](ModContext&, const Vec<bus::Value>&) -> Result<Vec<bus::Value>> {
        Vec<bus::Value> out;
        out.push(bus::Value::text("0123456789"));
        return out;
    });
    Vec<bus::Value> args;
    args.push(bus::Value::integer(40));
    // Passed as a floating-point number, yet integer_value() accepts it because it is whole, so
    // the sum is 40 + 2 = 42.
    args.push(bus::Value::number(2.0));
    bus::CommandAnswer answer = bus::call_command(memory.platform(), block(),
                                                  "mirel-stre\xc3\x9f_test", "sum", args, 10000);
    ASSERT_TRUE(answer.result.ok());
    EXPECT_EQ(answer.result.value()[0].as_int(), 42);

    Vec<u8> encoded_args;
    bus::encode(encoded_args, args);
    struct Case {
        const char* what;
        Str name;
        std::vector<std::uint8_t> arguments;
        std::size_t capacity;
        i32 status;
        std::string output;
    };
    // Error text is cut to the buffer, so four bytes hold "noth", but a result is never cut. The
    // big result takes three leading bytes plus ten characters, 13 in all: a capacity of 12 gives
    // -5 and no output, while 13 fits exactly. An unknown name and a name that is not UTF-8 both
    // give -1; arguments that don't decode give -6.
    const Case cases[] = {
        {"failing, 4-byte buffer", "fail", {}, 4, -3, "noth"},
        {"failing, room enough", "fail", {}, 64, -3, "nothing found"},
        {"result too long", "big", {}, 12, -5, ""},
        {"result just fits", "big", {}, 13, 0, std::string("\x04\x0a\x00", 3) + "0123456789"},
        {"no such command", "nope", {}, 64, -1, ""},
        {"name not UTF-8", "s\xff", {}, 64, -1, ""},
        {"arguments not values", "sum", {1, 2}, 64, -6, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string out;
        Vec<u8> arguments;
        // Appended as raw bytes without encoding, so that a row can send arguments that are
        // malformed.
        arguments.append(c.arguments.data(), c.arguments.size());
        EXPECT_EQ(call_entry(bus::command_op, c.name, arguments, out, c.capacity), c.status);
        EXPECT_EQ(out, c.output);
    }
}

TEST_F(RuntimeBusTest, ACommandCalledWhileTheModIsBusyAnswersBusy) {
    // Starts at a number that is neither success nor the busy status, so the check below also
    // proves that the command's body ran.
    i32 inner = 1;
    runtime()->bus().add_command(
        "again", [&](ModContext&, const Vec<bus::Value>&) -> Result<Vec<bus::Value>> {
            std::string out;
            // Calls back into the entry from inside a running command on the same thread. It has
            // to return the busy status at once, as waiting for the outer call would never end.
            inner = call_entry(bus::command_op, "again", {}, out);
            return Vec<bus::Value>();
        });
    std::string out;
    EXPECT_EQ(call_entry(bus::command_op, "again", {}, out), 0);
    EXPECT_EQ(inner, -2);
}

TEST_F(RuntimeBusTest, OpThreeQueuesAnActionForTheNextTick) {
    std::string out;
    EXPECT_EQ(call_entry(bus::queue_action_op, "wave", {}, out), 0);
    // The name ends in the middle of a UTF-8 sequence, so it is refused and nothing is queued.
    EXPECT_EQ(call_entry(bus::queue_action_op, "w\xc3", {}, out), -1);
    EXPECT_TRUE(
        bus::queue_action_of(memory.platform(), block(), "mirel-stre\xc3\x9f_test", "wave", 10000)
            .ok());
    // The first tick runs the action; the second shows that the repeated request was not left over
    // for later.
    mod.frame();
    mod.frame();
    EXPECT_EQ(g_waves, 1); // both names ran as one fired action on the first tick
}

// Follows one slot through two lives of the mod. Unloading clears the entry address, the heartbeat
// and the exports, so other mods no longer find it; starting again under the same name reuses slot
// 0 and raises its generation from 1 to 2.
TEST_F(RuntimeBusTest, UnloadDetachesAndAHotReloadTakesTheSlotBack) {
    ASSERT_EQ(mod.unload(), 0);
    EXPECT_EQ(slot().entry, 0u);
    EXPECT_EQ(slot().heartbeat, 0u);
    for (const bus::ExportEntry& e : block().exports) EXPECT_EQ(e.owner, 0);
    std::string out;
    // An address of 0 means not found: callers looking the mod up by name stop reaching it as soon
    // as it has unloaded.
    EXPECT_EQ(bus::find_entry(block(), "mirel-stre\xc3\x9f_test", 10000), 0u);

    // The library comes back within the five seconds.
    module::recreate_state_for_tests(&bus_mod);
    // Set again after the state is recreated and before the input call, which is where the new
    // runtime joins the bus.
    rt_state().bus_platform = &memory.platform();
    host().set_time_ms(11000);
    mod.input_call();
    EXPECT_EQ(rt_state().bus.slot(), 0u);
    EXPECT_EQ(slot().generation, 2u);
    // The other mod's heartbeat is from 10000, one second old at this point, so it still counts as
    // running.
    EXPECT_NE(log_messages().back().find("(generation 2), 5 export(s); 1 other mod(s) running"),
              std::string::npos)
        << log_messages().back();
}

// An older mod's menu export came first on the bus and it publishes no `pad_host`: this mod
// outranks it, hosts the controller menu and moves its own menu export in front, so that the
// older mod, which takes the first menu export as the host's, agrees.
TEST_F(RuntimeBusTest, AnOlderModsMenuFirstOnTheBusIsOvertakenByTheHost) {
    // Unloading first frees this mod's export entries, which lets the older mod's menu take entry
    // 0.
    ASSERT_EQ(mod.unload(), 0);
    std::size_t older = write_older_mod(block(), 2, "mirel-oldie", 11000, "menu", "Oldie");
    ASSERT_EQ(older, 0u);
    module::recreate_state_for_tests(&bus_mod);
    rt_state().bus_platform = &memory.platform();
    host().set_time_ms(11000);
    mod.input_call();
    // Entry 1 is in use before the election, so the swap has to exchange two live entries and
    // can't just move one into a free place.
    ASSERT_NE(block().exports[1].owner, 0);
    mod.frame(16); // the first election
    EXPECT_TRUE(runtime()->bus().hosts_pad_menu());
    const bus::ExportEntry& first = block().exports[0];
    // This mod has slot 0 again, so owner 1 in the first entry means that its menu has moved to
    // the front.
    EXPECT_EQ(first.owner, 1);
    EXPECT_EQ(first.kind, 3);
    EXPECT_EQ(std::string(first.value), "Stre\xc3\x9f Test");
    // Searches the whole table, because the swap may put the older mod's entry anywhere. Owner 3
    // is slot 2, and a total of exactly 1 rules out both a lost and a doubled export.
    int older_menus = 0;
    for (const bus::ExportEntry& e : block().exports)
        older_menus += e.owner == 3 && e.kind == 3 && std::string(e.value) == "Oldie";
    EXPECT_EQ(older_menus, 1) << "the older mod's export was lost in the swap";
}

// A caller read the entry address before the unload began and is still inside: unloading now
// would drop the library under it.
TEST_F(RuntimeBusTest, UnloadWaitsForCallsInsideTheEntryAndGivesUpUnchanged) {
    // Stands in for a caller that has entered and not yet returned, without needing a second
    // thread.
    module_state().entry.hold_call_inside_for_tests(true);
    u64 entry = slot().entry;
    // A refused unload must leave the mod fully working: the entry address stays in the slot, a
    // new call is accepted and the next tick runs the queued action.
    EXPECT_EQ(mod.unload(), -1);
    EXPECT_EQ(slot().entry, entry);
    std::string out;
    EXPECT_EQ(call_entry(bus::queue_action_op, "wave", {}, out), 0);
    mod.frame();
    EXPECT_EQ(g_waves, 1);
    // Once the caller has left, the same unload succeeds, so giving up earlier did not block a
    // later try.
    module_state().entry.hold_call_inside_for_tests(false);
    EXPECT_EQ(mod.unload(), 0);
    EXPECT_EQ(slot().entry, 0u);
}

TEST_F(RuntimeBusTest, AnotherModsMenuHoldsTheControlsHereToo) {
    sim::game::GameImage game;
    mod.set_game_base(game.base());
    // The hold is the latest time any mod has asked for: 10200 after 10500 leaves 10500, so one
    // mod can't cut short another's hold.
    other.raise_controls_held_until(10500);
    other.raise_controls_held_until(10200); // never lowered
    EXPECT_EQ(block().header.controls_held_until, 10500u);
    // The clock is now at 10100, before the hold ends at 10500, so this mod disables the controls
    // although its own menu is closed.
    mod.frame(100);
    EXPECT_FALSE(game.model().disabled_controls.empty());
    // Emptied by hand so that the next check sees only what the following tick disables. That tick
    // is at 10600, past the end of the hold.
    game.model().disabled_controls.clear();
    mod.frame(500);
    EXPECT_TRUE(game.model().disabled_controls.empty());
}

// The exports are listed at most once a second: a change between two listings is seen at the
// next one, and each change of the speech decision is one line.
TEST_F(RuntimeBusTest, TheSpeechHostIsElectedOnceASecondAndEachChangeLogged) {
    auto speech_lines = [this] {
        std::vector<std::string> found;
        for (const std::string& line : log_messages())
            if (line.rfind("speech: ", 0) == 0) found.push_back(line);
        return found;
    };
    mod.frame(16); // the first election: this mod's entry is the only one
    // The first election leaves this mod as the speech host; that is no change, so no line is
    // written.
    EXPECT_TRUE(speech_lines().empty());
    // Outranks this mod's own speech_host value of 1, so the next listing has to hand speech over.
    bus::ExportSpec higher[] = {{bus::speech_kind, "speech_host", "+2"}};
    other.publish(higher, 1);
    // Keeps the other mod's heartbeat recent, so that it counts as running when the exports are
    // next listed.
    other.heartbeat(10500);
    mod.frame(500); // 10516: not a second since the last listing
    EXPECT_TRUE(speech_lines().empty());
    mod.frame(500); // 11016
    EXPECT_EQ(speech_lines(), std::vector<std::string>{"speech: another mod draws speech lines"});
    EXPECT_FALSE(runtime()->bus().hosts_speech());
    // Detaching withdraws the higher export. The tick at 12016 is a full second after the last
    // listing, so it sees this and takes speech back.
    other.detach();
    mod.frame(1000);
    EXPECT_EQ(speech_lines(), (std::vector<std::string>{"speech: another mod draws speech lines",
                                                        "speech: this mod draws every mod's "
                                                        "speech lines"}));
}

TEST_F(RuntimeBusTest, ThisModsMenuHoldsEveryModsControls) {
    ASSERT_EQ(mod.queue_action("menu"), 0);
    mod.frame(16); // opens at 10016
    // The tick that opens the menu sets the shared hold 350 ms ahead, to 10366. Because it is a
    // time and not a flag, it lapses by itself once nobody raises it.
    EXPECT_EQ(block().header.controls_held_until, 10016u + 350);
}

TEST_F(RuntimeBusTest, ForwardedControllerButtonsCountWhileYoungerThan251Ms) {
    other.forward_buttons(10000, 0x1000);
    pad::PadReader reader;
    struct Case {
        u64 now;
        u16 buttons;
    };
    // The buttons were stamped at 10000. An age of 250 ms still counts and 251 does not. The last
    // row reads at 9990, before the stamp: the difference must not wrap round to a huge unsigned
    // age, so the buttons count.
    for (Case c : {Case{10000, 0x1000}, Case{10250, 0x1000}, Case{10251, 0}, Case{9990, 0x1000}}) {
        SCOPED_TRACE(c.now);
        EXPECT_EQ(reader.read_sources(c.now).bus_buttons, c.buttons);
    }
}

// With every slot taken the mod runs alone: it says so, writes nothing into the block and
// hosts every shared service itself.
TEST_F(RuntimeBusTest, TheSixtyFifthModRunsAloneAndHostsEverything) {
    ASSERT_EQ(mod.unload(), 0);
    // Slot 0 was this mod's, slot 1 is the other's: 62 more fill the table.
    std::vector<bus::Attachment> crowd(62);
    for (int i = 0; i < 62; ++i) {
        std::string name = "mirel-crowd" + std::to_string(i);
        ASSERT_TRUE(attach_mod(crowd[std::size_t(i)], memory, str(name), 20000));
    }
    module::recreate_state_for_tests(&bus_mod);
    rt_state().bus_platform = &memory.platform();
    // Slot 0 is ours from the run before, but it must go to a crowd that came meanwhile.
    std::strcpy(block().slots[0].name, "mirel-somebody");
    host().set_time_ms(20000);
    mod.input_call();
    EXPECT_EQ(log_messages().back(),
              "bus: every mod slot is taken; events and exports stay inside this mod");
    EXPECT_FALSE(runtime()->bus().attached());
    mod.frame(16);
    // 20016 is the time this mod's tick would write as its heartbeat. The crowd attached at 20000,
    // so a slot holding 20016 would mean that the mod wrote into a slot it does not own.
    for (const bus::Slot& s : block().slots) EXPECT_NE(s.heartbeat, 20016u);
    EXPECT_TRUE(runtime()->bus().hosts_speech());
    EXPECT_TRUE(runtime()->bus().hosts_pad_menu());
}

// Eight other mods post events and call in while this one unloads: nothing is lost in the
// block, no call sees a half-unloaded mod, and ThreadSanitizer finds no race.
TEST_F(RuntimeBusTest, CallsAndEventsFromEightThreadsWhileTheModUnloads) {
    runtime()->bus().add_command(
        "echo", [](ModContext&, const Vec<bus::Value>& args) -> Result<Vec<bus::Value>> {
            Vec<bus::Value> out;
            // The arguments arrive as const, so each value is cloned into the result.
            for (const bus::Value& v : args) out.push(v.clone());
            return out;
        });
    std::vector<bus::Attachment> callers(8);
    for (int i = 0; i < 8; ++i) {
        std::string name = "mirel-caller" + std::to_string(i);
        ASSERT_TRUE(attach_mod(callers[i], memory, str(name), 10000));
    }
    // The threads wait for go so that they all start together, and keep calling until stop is set,
    // which happens only after the unload has returned.
    std::atomic<bool> go{false}, stop{false};
    std::atomic<int> unexpected{0}, posted{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 8; ++i) {
        // The index is captured by value, because the loop changes it while the threads are
        // running.
        threads.emplace_back([&, i] {
            while (!go.load()) std::this_thread::yield();
            while (!stop.load()) {
                Vec<bus::Value> args;
                args.push(bus::Value::integer(i));
                Vec<u8> payload;
                bus::encode(payload, args);
                // Posting goes through the caller's own attachment, so it keeps working after the
                // mod under test has unloaded; only accepted events are counted.
                if (callers[i].post_event("stress.tick", payload.data(), payload.size()).ok())
                    posted.fetch_add(1);
                bus::CommandAnswer answer = bus::call_command(
                    memory.platform(), block(), "mirel-stre\xc3\x9f_test", "echo", args, 10000);
                if (answer.result.ok()) {
                    // Every thread sends its own index, so an answer mixed up between two callers
                    // shows as a wrong number.
                    if (answer.result.value().size() != 1 || answer.result.value()[0].as_int() != i)
                        unexpected.fetch_add(1);
                } else if (!(answer.result.error() == Error::busy()) &&
                           !(answer.result.error() == Error::no_such_export())) {
                    unexpected.fetch_add(1);
                }
                Status queued = bus::queue_action_of(memory.platform(), block(),
                                                     "mirel-stre\xc3\x9f_test", "wave", 10000);
                // Busy is allowed while another call is inside, and no such export once the mod
                // has left; any other error counts as unexpected.
                if (!queued.ok() && !(queued.error() == Error::no_such_export()) &&
                    !(queued.error() == Error::busy()))
                    unexpected.fetch_add(1);
            }
        });
    }
    go.store(true);
    for (int i = 0; i < 20; ++i) mod.frame(1);
    // Unloads while the threads are still calling, and must succeed: it has to wait out the calls
    // that are inside the entry.
    EXPECT_EQ(mod.unload(), 0);
    stop.store(true);
    // Joined before the counters and the block are read, so the checks below see final values.
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(unexpected.load(), 0);
    EXPECT_GT(posted.load(), 0);
    EXPECT_EQ(slot().entry, 0u);
    // The head starts at 1 and moves on by one for each accepted event, so 100 posts would leave
    // it at 101. A smaller number would mean that two threads had taken the same place.
    EXPECT_EQ(block().header.event_head, u64(1 + posted.load()));
}

} // namespace
} // namespace mirel::testing
