// Speech lines in the runtime: `ctx.speech()` posting requests, the event step handing them to
// the board before the mod's handlers, the host's outcome lines and their cap, two mods keeping
// the same board from the same events, and a mod alone keeping its own. The second mod is
// played by the test on the same block, with a board of its own.
#include "bus/values.h"
#include "bus_test_support.h"
#include "runtime/runtime.h"
#include "speech/request.h"
#include "speech/speech.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace mirel::testing {
namespace {

// Body of the mod's "act" action. It is global because the handlers are registered in
// `speech_mod_setup`, a plain function that has no fixture to capture. `in_action` fills it for
// one frame and empties it again.
std::function<void(ModContext&)> g_action;
// One entry for each speech event the mod's handler got, in the order heard: the sender, then the
// request's verb, such as "mirel-other say".
std::vector<std::string> g_heard;
// Lines on the mod's board, said and waiting, as each handler call found it.
std::vector<std::size_t> g_lines_when_heard;

// Copies by length, so the result needs no terminating zero and outlives the event or board line
// it was read from.
std::string text(Str s) {
    return std::string(s.data(), s.size());
}

void speech_mod_setup(ModDefinition& def) {
    def.add_action("act", [](ModContext& ctx) -> Status {
        if (g_action) g_action(ctx);
        return {};
    });
    // Hears the talker's own requests as well as the other mod's. The verb is the second value;
    // its presence and kind are checked before it is read, because the handler also gets lists
    // that are no complete request.
    def.on_bus_event("mirel.speech", [](ModContext&, const BusEvent& e) -> Status {
        std::string line = text(e.sender);
        if (e.values.size() > 1 && e.values[1].kind() == bus::ValueKind::Str)
            line += " " + text(e.values[1].as_str());
        g_heard.push_back(line);
        // The board is read inside the handler because the order is what matters here: once the
        // frame is over, every event of that frame has been dealt with and the count can't show
        // which came first.
        const speech::Board& board = module_state().entry.runtime_for_tests()->speech().board();
        g_lines_when_heard.push_back(board.lines_being_said() + board.lines_waiting());
        return {};
    });
}
constexpr ModEntry speech_mod = {"talker", "1.0", &speech_mod_setup};

ScriptHandle ped(u64 handle) {
    return ScriptHandle{{handle, 0}};
}

// Every speaker with its line, times, queue and windows: what must agree between two boards.
std::string describe(const speech::Board& board) {
    // Speakers are written in the board's own order, so two boards agree only if that order agrees
    // too. Ped 0x2a with tag 0 begins its row with "42/0:", as the handle is printed in decimal.
    std::string out;
    for (const speech::Speaker& s : board.speakers()) {
        out += std::to_string(s.ped) + "/" + std::to_string(s.tag) + ":";
        // `current` counts only while the speaker talks, so whatever an idle speaker still holds
        // there can't make two boards look different.
        if (s.speaking)
            out += " [" + text(s.current.line.text) + " " + std::to_string(s.current.start_ms) +
                   "-" + std::to_string(s.current.end_ms) + " from " + text(s.current.line.sender) +
                   "]";
        for (const speech::Line& l : s.queue) out += " +" + text(l.text);
        // Timing is compared even when the visible lines match, so a difference that would only
        // show in a later line is caught at once. Of the recent lines only the number is compared.
        out += " next " + std::to_string(s.next_start_ms) + " talked " +
               std::to_string(s.talked_until_ms) + " recent " + std::to_string(s.recent.size()) +
               "\n";
    }
    return out;
}

// Searching backwards from position 0 can match only at the start, which makes this a prefix test.
// The log itself is not emptied, so a later call returns the earlier lines again, before the new
// ones.
std::vector<std::string> speech_lines(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& l : lines)
        if (l.rfind("speech: line from", 0) == 0) out.push_back(l);
    return out;
}

// Runs the talker mod through the module while the test plays the second mod by hand. Derived
// fixtures change the setup through `available`, `other_exports` and `host_config`; those
// overrides work because SetUp runs after the whole object is built.
class SpeechRuntimeTest : public ModuleTest {
  protected:
    const ModEntry* mod_under_test() const override { return &speech_mod; }
    void SetUp() override {
        ModuleTest::SetUp();
        // These globals outlive a test, so without the reset a test would see events heard by the
        // one before it.
        g_action = nullptr;
        g_heard.clear();
        g_lines_when_heard.clear();
        // The bus platform and host settings must be in place before the first `input_call`, which
        // starts the runtime: the asserts right after it already expect the bus to be attached or
        // not.
        memory.set_available(available());
        rt_state().bus_platform = &memory.platform();
        mod.set_host_config(host_config());
        host().set_time_ms(10000);
        mod.input_call(); // start-up
        ASSERT_NE(runtime(), nullptr);
        ASSERT_EQ(runtime()->bus().attached(), available());
        if (available()) {
            ASSERT_TRUE(attach_mod(other, memory, "mirel-other", 10000, other_exports()));
        }
    }
    void TearDown() override {
        g_action = nullptr;
        // The fixture's members are destroyed only after TearDown, so the state is recreated while
        // `memory`, which `bus_platform` was pointed at, still exists.
        module::recreate_state_for_tests(nullptr);
        ModuleTest::TearDown();
    }
    virtual bool available() const { return true; }
    virtual std::vector<bus::ExportSpec> other_exports() const { return {}; }
    virtual const char* host_config() const { return ""; }
    Runtime* runtime() { return module_state().entry.runtime_for_tests(); }
    const speech::Board& board() { return runtime()->speech().board(); }

    // Runs `body` inside the mod's action on the next tick.
    void in_action(std::function<void(ModContext&)> body) {
        // What the body posts is not on either board when this returns. Within the frame the other
        // mod reads before the talker runs, so a test needs one more `frame()` to see the requests
        // arrive.
        g_action = std::move(body);
        ASSERT_TRUE(module_state().queue.push("act").ok());
        frame();
        g_action = nullptr;
    }
    // One frame of the game: the other mod's tick, then this mod's at the same time. Each
    // reads what was posted since its own last tick, so both see every event in the same tick.
    void frame(u64 ms = 16) {
        // Worked out before `mod.frame(ms)` moves the game on, so both mods tick at the same time.
        // Starting at 10000, a default frame gives both 10016; different times would give the two
        // boards different start and end times.
        u64 now = host().time_ms() + ms;
        other.heartbeat(now);
        Vec<bus::ReceivedEvent> events;
        other.read_events(events);
        for (const bus::ReceivedEvent& e : events) {
            // The block can carry events other than speech, and their payloads are not for this
            // board.
            if (e.name() != speech::event_name) continue;
            Result<Vec<bus::Value>> values = bus::decode(e.payload(), e.payload_size());
            ASSERT_TRUE(values.ok());
            // `other_read` keeps only requests that could be read, but `other_speech` gets the raw
            // values either way, so it has to turn down a bad request by itself just as the mod's
            // board does.
            Result<speech::Request> read = speech::read_request(e.sender(), values.value());
            if (read.ok()) other_read.push_back(read.take());
            other_speech.take_event(e.sender(), values.value(), now, false);
        }
        // Ticks once, after all the frame's events are taken, so lines that arrive together are
        // weighed against each other before time moves on.
        other_speech.tick(now, false);
        mod.frame(ms);
    }
    // Sends through `other`, so the event's sender is "mirel-other". The values are cloned because
    // the list is const and `values` needs its own.
    void post(const std::vector<bus::Value>& list) {
        Vec<bus::Value> values;
        for (const bus::Value& v : list) values.push(v.clone());
        Vec<u8> payload;
        bus::encode(payload, values);
        ASSERT_TRUE(other.post_event(speech::event_name, payload.data(), payload.size()).ok());
    }
    // A say from the other mod, as any framework version sends it.
    void other_says(u64 handle, const char* words, int priority = 1) {
        // The list is built by hand, not through `ctx.speech()`, so the tests also pin the order
        // of the eleven values on the bus. A priority of 2 is what `SpeechPriority::Urgent` is
        // sent as.
        std::vector<bus::Value> v;
        v.push_back(bus::Value::integer(1));
        v.push_back(bus::Value::text("say"));
        v.push_back(bus::Value::integer(i64(handle)));
        v.push_back(bus::Value::integer(0));
        v.push_back(bus::Value::text(Str::from_cstr(words)));
        v.push_back(bus::Value::number(0));
        v.push_back(bus::Value::text("Other"));
        v.push_back(bus::Value::integer(0xFFFFFF));
        v.push_back(bus::Value::integer(priority));
        v.push_back(bus::Value::integer(0));
        v.push_back(bus::Value::number(1));
        post(v);
    }

    // Declared before `other` so that it is destroyed after it, as the attachment works on this
    // memory.
    FakeBusMemory memory;
    bus::Attachment other;
    speech::Speech other_speech{SpeechSettings{}};
    // The requests the other mod read, in order.
    std::vector<speech::Request> other_read;
};

TEST_F(SpeechRuntimeTest, TwoModsOnOneBusBuildTheSameBoardFromTheSameEvents) {
    in_action([](ModContext& ctx) {
        EXPECT_TRUE(ctx.speech().say(ped(0x2a), "Hello there", {.label = "Bob"}).ok());
        EXPECT_TRUE(ctx.speech().say(ped(0x2a), "And again").ok());
        EXPECT_TRUE(
            ctx.speech().say(ped(0x2b), "Nice day", {.priority = SpeechPriority::Ambient}).ok());
    });
    // Posted after the first frame, like the three requests of the action, so all five reach both
    // boards together in the loop's first frame, the talker's first.
    other_says(0x2a, "Look out!", 2);
    other_says(0x2c, "Over here");
    bool both_talked = false;
    for (int i = 0; i < 40; ++i) {
        SCOPED_TRACE(i);
        // `in_action` runs a 16 ms frame of its own; the clear and the new line then arrive in the
        // 250 ms frame below. The steps are uneven on purpose of the check: both boards must agree
        // at any spacing.
        if (i == 5) {
            in_action([](ModContext& ctx) {
                EXPECT_TRUE(ctx.speech().clear(ped(0x2b)).ok());
                EXPECT_TRUE(ctx.speech().say(ped(0x2c), "Me too", {.tag = 3}).ok());
            });
        }
        if (i == 8) {
            std::vector<bus::Value> clear_mod;
            clear_mod.push_back(bus::Value::integer(1));
            clear_mod.push_back(bus::Value::text("clear_mod"));
            post(clear_mod);
        }
        frame(250);
        // An ASSERT, so the loop ends at the first step where the boards differ; the trace names
        // that step.
        ASSERT_EQ(describe(board()), describe(other_speech.board()));
        // Two empty boards would agree as well, so this proves that at least three speakers were
        // on the board at some step.
        both_talked = both_talked || board().speakers().size() >= 3;
    }
    EXPECT_TRUE(both_talked) << describe(board());
    // The mod's handlers heard every request after its board did, its own too.
    EXPECT_EQ(g_heard,
              (std::vector<std::string>{"mirel-talker say", "mirel-talker say", "mirel-talker say",
                                        "mirel-other say", "mirel-other say", "mirel-talker clear",
                                        "mirel-talker say", "mirel-other clear_mod"}));
}

TEST_F(SpeechRuntimeTest, TheHostLogsEachOutcomeUpToSixtyLinesARun) {
    // All five arrive in one frame. The urgent line cuts off "one", and the second "two" is
    // refused as a repeat although the first had only been queued. The low priority of "nice day"
    // costs it nothing, since ped 0x2b is silent.
    other_says(0x2a, "one");
    other_says(0x2a, "two");
    other_says(0x2a, "urgent", 2);
    other_says(0x2a, "two");
    other_says(0x2b, "nice day", 0);
    frame();
    EXPECT_EQ(
        speech_lines(log_messages()),
        (std::vector<std::string>{
            "speech: line from mirel-other on ped 0x2a/0: Started",
            "speech: line from mirel-other on ped 0x2a/0: Queued",
            "speech: line from mirel-other on ped 0x2a/0: Interrupted",
            "speech: line from mirel-other on ped 0x2a/0: Dropped(\"the ped just said that\")",
            "speech: line from mirel-other on ped 0x2b/0: Started",
        }));
    // Seventy different peds, so each line asks for a new speaker. With five outcomes logged
    // above, these pass both the cap of 60 log lines and the board's limit on speakers.
    for (int i = 0; i < 70; ++i) other_says(0x100 + u64(i), "hello");
    frame();
    std::vector<std::string> lines = speech_lines(log_messages());
    // The drawing's lines ("speech: ped 0x2a line shown as …") count against the same 60.
    std::size_t drawing = 0;
    // The comparison adds 1 for a match and 0 otherwise. This prefix and the one in `speech_lines`
    // can't both match, so no line is counted twice in the sum of 60.
    for (const std::string& l : log_messages()) drawing += l.rfind("speech: ped ", 0) == 0;
    EXPECT_GE(drawing, 2u);
    ASSERT_EQ(lines.size() + drawing, 60u);
    EXPECT_EQ(lines[5], "speech: line from mirel-other on ped 0x100/0: Started");
    EXPECT_NE(lines.back().find(": Dropped(\"too many speakers\")"), std::string::npos)
        << lines.back();
    // The board went on deciding after the log stopped.
    EXPECT_EQ(board().speakers().size(), speech::speaker_limit);
}

TEST_F(SpeechRuntimeTest, TheBoardTakesARequestBeforeTheHandlersHearIt) {
    other_says(0x2a, "one");
    other_says(0x2a, "two");
    frame();
    // Both lines arrive in one frame, yet the handler finds 1 and then 2. A board that took the
    // whole batch first would give 2 and 2, and one that came after the handlers 0 and 1.
    EXPECT_EQ(g_lines_when_heard, (std::vector<std::size_t>{1, 2}));
}

TEST_F(SpeechRuntimeTest, ARequestThatDoesNotFitSkipsTheBoardButReachesTheHandlers) {
    // The list stops after the ped, so there is no text to say. The request leaves no outcome line
    // in the log, not even a Dropped one, but its verb is there for the handler.
    std::vector<bus::Value> v;
    v.push_back(bus::Value::integer(1));
    v.push_back(bus::Value::text("say"));
    v.push_back(bus::Value::integer(0x2a));
    post(v);
    frame();
    EXPECT_TRUE(board().speakers().empty());
    EXPECT_TRUE(speech_lines(log_messages()).empty());
    EXPECT_EQ(g_heard, std::vector<std::string>{"mirel-other say"});
}

TEST_F(SpeechRuntimeTest, ASayCarriesEveryOptionOnTheBus) {
    in_action([](ModContext& ctx) {
        SpeechLine line{.label = "Guard",
                        .colour = 0x336699,
                        .priority = SpeechPriority::Urgent,
                        .display = SpeechDisplay::Subtitle,
                        .size = 1.5f,
                        .seconds = 4.0f,
                        .glyph = "\xe2\x98\x85!",
                        .tag = -4};
        EXPECT_TRUE(ctx.speech().say(ped(0x77), "Halt!", line).ok());
    });
    frame();
    // The first frame posted the line and the second let the other mod read it. Checking the size
    // first keeps the index below in range.
    ASSERT_EQ(other_read.size(), 1u);
    const speech::Line& l = other_read[0].line;
    EXPECT_EQ(text(l.sender), "mirel-talker");
    EXPECT_EQ(l.ped, 0x77u);
    EXPECT_EQ(l.tag, -4);
    EXPECT_EQ(text(l.text), "Halt!");
    EXPECT_EQ(text(l.label), "Guard");
    EXPECT_EQ(l.colour, 0x336699u);
    EXPECT_EQ(l.priority, 2);
    EXPECT_EQ(l.display, 2);
    EXPECT_EQ(l.size, 1.5f);
    EXPECT_EQ(l.secs, 4.0);
    // Only the star, three bytes in UTF-8, is sent; the "!" after it is cut off.
    EXPECT_EQ(text(l.glyph), "\xe2\x98\x85");
}

TEST_F(SpeechRuntimeTest, BadLinesAreRefusedBeforeTheyAreSent) {
    // Leaves three bytes for label and glyph: "ab" and "*" fill them exactly, and "abc" is one too
    // many. The glyph "*****" still fits, because it counts as its first character alone.
    std::string longest(speech_text_bytes_max - 3, 'x');
    in_action([&](ModContext& ctx) {
        struct Case {
            const char* what;
            ScriptHandle ped;
            std::string words;
            SpeechLine line;
            bool ok;
        };
        const float inf = INFINITY;
        const Case cases[] = {
            {"a plain line", ped(1), "hi", {}, true},
            {"no ped", ScriptHandle{}, "hi", {}, false},
            {"an empty text", ped(1), "", {}, false},
            {"a text that is not UTF-8", ped(1), "h\xff", {}, false},
            {"a label that is not UTF-8", ped(1), "hi", {.label = "\xc3"}, false},
            {"text, label and glyph at the limit",
             ped(1),
             longest,
             {.label = "ab", .glyph = "*"},
             true},
            {"one byte over the limit", ped(1), longest, {.label = "abc", .glyph = "*"}, false},
            {"only the glyph's first character counts",
             ped(1),
             longest,
             {.label = "ab", .glyph = "*****"},
             true},
            {"a colour with alpha bits", ped(1), "hi", {.colour = 0xFF000000}, false},
            {"negative seconds", ped(1), "hi", {.seconds = -1}, false},
            {"endless seconds", ped(1), "hi", {.seconds = inf}, false},
            {"size 0", ped(1), "hi", {.size = 0}, false},
            {"a size that is not a number", ped(1), "hi", {.size = NAN}, false},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            Status status = ctx.speech().say(c.ped, Str(c.words.data(), c.words.size()), c.line);
            EXPECT_EQ(status.ok(), c.ok);
            // A status has an error to look at only when it failed, so the kind is checked for
            // refused lines alone.
            if (!c.ok) {
                EXPECT_EQ(status.error().kind(), ErrorKind::InvalidArgument);
            }
        }
        EXPECT_EQ(ctx.speech().clear(ScriptHandle{}).error().kind(), ErrorKind::InvalidArgument);
    });
    frame();
    // The three are the plain line, the one exactly at the limit and the one with the long glyph.
    // A refused line must post nothing.
    EXPECT_EQ(other_read.size(), 3u) << "only the lines taken were sent";
}

// A mod that draws speech lines for all, with a higher `speech_host` than this one's.
class SpeechElsewhereTest : public SpeechRuntimeTest {
  protected:
    std::vector<bus::ExportSpec> other_exports() const override {
        return {{bus_speech_kind, "speech_host", "2"}};
    }
};

TEST_F(SpeechElsewhereTest, AModThatDoesNotHostKeepsTheBoardWithoutALine) {
    frame(1000);
    other_says(0x2a, "one");
    frame();
    // Hosting decides who logs the outcomes, not who keeps a board: the line below is on the board
    // all the same.
    EXPECT_FALSE(runtime()->bus().hosts_speech());
    EXPECT_EQ(board().speakers().size(), 1u);
    EXPECT_TRUE(speech_lines(log_messages()).empty());
}

class SpeechSwitchedOffTest : public SpeechRuntimeTest {
  protected:
    // SetUp hands this over before start-up, so speech is off from the first tick.
    const char* host_config() const override { return "[speech]\nenabled = false\n"; }
};

TEST_F(SpeechSwitchedOffTest, TheSettingKeepsTheBoardEmptyButNotTheHandlers) {
    other_says(0x2a, "one");
    frame();
    EXPECT_TRUE(board().speakers().empty());
    EXPECT_TRUE(speech_lines(log_messages()).empty());
    EXPECT_EQ(g_heard, std::vector<std::string>{"mirel-other say"});
}

// Without a bus the mod hosts, and its requests reach its own board on the next tick.
class SpeechAloneTest : public SpeechRuntimeTest {
  protected:
    // SetUp then attaches no second mod. `frame()` still calls `heartbeat` and `read_events` on
    // the unattached `other`, so these tests look only at the mod's own board.
    bool available() const override { return false; }
};

TEST_F(SpeechAloneTest, TheModsOwnRequestsReachItsOwnBoard) {
    in_action([](ModContext& ctx) {
        EXPECT_TRUE(ctx.speech().say(ped(0x2a), "All alone").ok());
        EXPECT_TRUE(ctx.speech().say(ped(0x2b), "Me too").ok());
    });
    EXPECT_TRUE(board().speakers().empty()) << "on the board in the tick it was said";
    frame();
    ASSERT_EQ(board().speakers().size(), 2u);
    EXPECT_EQ(text(board().speakers()[0].current.line.sender), "mirel-talker");
    EXPECT_EQ(speech_lines(log_messages()),
              (std::vector<std::string>{"speech: line from mirel-talker on ped 0x2a/0: Started",
                                        "speech: line from mirel-talker on ped 0x2b/0: Started"}));
    in_action([](ModContext& ctx) { EXPECT_TRUE(ctx.speech().clear_mine().ok()); });
    frame();
    // Clearing ends the lines but keeps the speakers' entries, so the test looks at `speaking` and
    // not for an empty list.
    ASSERT_EQ(board().speakers().size(), 2u);
    EXPECT_FALSE(board().speakers()[0].speaking);
    EXPECT_FALSE(board().speakers()[1].speaking);
}

} // namespace
} // namespace mirel::testing
