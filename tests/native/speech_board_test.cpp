// The speech board on its own: how long lines stay, repeats, the ambient rules, interrupting,
// the queues, the speaker limit, clearing and the tick's clean-up. Each case is a script of
// requests and ticks at given times, each followed by what the board must hold then.
#include "module_fixture.h"
#include "speech/board.h"

#include <string>
#include <vector>

namespace mirel::testing {
namespace {

using speech::Board;
using speech::Line;
using speech::Speaker;

// Copies by length, so the view needs no terminating zero.
std::string text(Str s) {
    return std::string(s.data(), s.size());
}

// Tick and Speakers move the board to the step's time before reading it. Look reads without a tick
// and so shows what a say or a clear did by itself.
enum class Op { Say, Clear, ClearMod, Tick, Look, TakenOff, Speakers };

// One shape for every operation: the builders below set what theirs uses and leave the rest at the
// defaults. Times are in milliseconds, but `secs` is in seconds, and 0 there means the automatic
// time.
struct Step {
    u64 at;
    Op op;
    u64 ped = 0;
    std::string text;
    int priority = 1;
    // Empty means that the result is not compared, except for Speakers and TakenOff, where an
    // empty list is a real answer.
    std::string expect;
    std::string sender = "mirel-a";
    double secs = 0;
};

// The outcome's diagnostic form, or "ignored".
Step say(u64 at, u64 ped, std::string words, int priority, std::string outcome) {
    return {at, Op::Say, ped, std::move(words), priority, std::move(outcome)};
}
Step say_from(u64 at, std::string sender, u64 ped, std::string words, int priority,
              std::string outcome) {
    Step s = say(at, ped, std::move(words), priority, std::move(outcome));
    s.sender = std::move(sender);
    return s;
}
Step say_for(u64 at, u64 ped, std::string words, double secs, std::string outcome) {
    Step s = say(at, ped, std::move(words), 1, std::move(outcome));
    s.secs = secs;
    return s;
}
Step clear(u64 at, u64 ped) {
    // Expects nothing itself; the steps after it check what the clear left behind.
    return {at, Op::Clear, ped};
}
Step clear_mod(u64 at, std::string sender) {
    Step s{at, Op::ClearMod};
    s.sender = std::move(sender);
    return s;
}
// The ped's speaker after a tick, or without one: "{current or -} | {waiting, by spaces}", or
// "none" when the board has no speaker for it.
Step tick(u64 at, u64 ped, std::string state) {
    return {at, Op::Tick, ped, "", 0, std::move(state)};
}
Step look(u64 at, u64 ped, std::string state) {
    return {at, Op::Look, ped, "", 0, std::move(state)};
}
// The texts taken off since the last look at them, joined by spaces.
Step taken_off(u64 at, std::string texts) {
    return {at, Op::TakenOff, 0, "", 0, std::move(texts)};
}
// After a tick: the speakers' peds in board order, joined by spaces.
Step speakers(u64 at, std::string peds) {
    return {at, Op::Speakers, 0, "", 0, std::move(peds)};
}

// Writes a speaker as one string: "first | second second!" is a line being said with two waiting,
// "- |" a speaker that is kept but silent with nothing waiting. That last state differs from
// "none", since a silent speaker still holds its place and its time windows.
std::string state_of(const Board& board, u64 ped) {
    for (const Speaker& s : board.speakers()) {
        // The steps use tag 0 alone, so a speaker of the same ped under another tag is passed
        // over.
        if (s.ped != ped || s.tag != 0) continue;
        std::string out = s.speaking ? text(s.current.line.text) : "-";
        out += " |";
        for (const Line& l : s.queue) out += " " + text(l.text);
        return out;
    }
    return "none";
}

Line line_of(const Step& step) {
    Line l;
    l.text = String(Str(step.text.data(), step.text.size()));
    l.sender = String(Str(step.sender.data(), step.sender.size()));
    l.ped = step.ped;
    l.priority = u8(step.priority);
    l.secs = step.secs;
    return l;
}

// Carries out one step and returns what the board shows for it as text, in the form the step's
// `expect` is written in. Clearing has no result and returns an empty string.
std::string run(Board& board, const Step& step) {
    switch (step.op) {
    case Op::Say: {
        Board::Said said = board.say(line_of(step), step.at);
        // Ignored is checked first because it is no outcome: a dropped line names its reason, an
        // ignored one has none to print.
        if (said.ignored) return "ignored";
        String out;
        speech::append_outcome(out, said.outcome);
        return text(out);
    }
    case Op::Clear:
        board.clear(step.ped, 0, step.at);
        return "";
    case Op::ClearMod:
        board.clear_mod(Str(step.sender.data(), step.sender.size()), step.at);
        return "";
    case Op::Tick:
        board.tick(step.at);
        return state_of(board, step.ped);
    case Op::Look:
        return state_of(board, step.ped);
    case Op::TakenOff: {
        std::string out;
        for (const speech::ShownLine& l : board.taken_off())
            out += (out.empty() ? "" : " ") + text(l.line.text);
        // Taken-off lines pile up until they are forgotten, so without this the next look would
        // list the old ones again.
        board.forget_taken_off();
        return out;
    }
    case Op::Speakers: {
        board.tick(step.at);
        std::string out;
        for (const Speaker& s : board.speakers())
            out += (out.empty() ? "" : " ") + std::to_string(s.ped);
        return out;
    }
    }
    return "";
}

// Exactly 20 characters, which the 2600 ms expected below depend on; changing the words changes
// the time.
const std::string twenty = "Twenty characters ok";
const std::string two_hundred(200, 'x');
// The outcomes compare as whole strings, so these must match the board's wording to the letter.
const std::string just_said = "Dropped(\"the ped just said that\")";
const std::string talked_lately = "Dropped(\"the ped talked lately\")";
const std::string queue_full = "Dropped(\"the ped's queue is full\")";
const std::string too_many = "Dropped(\"too many speakers\")";

// Peds 1 to 48 each start a line at time 0.
std::vector<Step> full_board() {
    std::vector<Step> steps;
    // The count follows speaker_limit, but the cases built on it name ped 49 as the first one too
    // many and must change with the limit. Each text has its number, and each line starts at once
    // because every ped is new.
    for (u64 ped = 1; ped <= speech::speaker_limit; ++ped)
        steps.push_back(say(0, ped, "line " + std::to_string(ped), 1, "Started"));
    return steps;
}

// Lets a case begin with full_board() and add its own steps. The left side is taken by value, so
// it can be extended and returned.
std::vector<Step> operator+(std::vector<Step> a, const std::vector<Step>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct Case {
    const char* what;
    std::vector<Step> steps;
    // Default settings unless a case names others; the three functions below each change a single
    // field of the defaults.
    SpeechSettings settings = {};
};

SpeechSettings with_secs(float secs) {
    SpeechSettings s;
    s.secs = secs;
    return s;
}
SpeechSettings without_ambient() {
    SpeechSettings s;
    s.ambient = false;
    return s;
}
SpeechSettings switched_off() {
    SpeechSettings s;
    s.enabled = false;
    return s;
}

class SpeechBoardTest : public ::testing::Test {
  protected:
    // Runs before the body of each test, so the host services are in place before a Board or a
    // String is made there.
    void SetUp() override { use_host_services(); }
};

// Most limits are tried on both sides, and the new state holds from the exact millisecond. Twenty
// characters started at 1000 are still shown at 3599 and gone at 3600. Very short texts stay 2000
// ms, so "x" started at 0 ends at 2000, and the 350 ms pause lets "y" start at 2350. The ambient
// wait is 25 s from the end of a line: "hello" ends at 2000, an ambient line at 26999 is refused,
// and at 27000 the speaker itself is removed.
TEST_F(SpeechBoardTest, RequestsAndTicksFollowTheBoardsRules) {
    // The repeat window counts from the start of a line, so "hi" said at 0 is free again at 6000,
    // and a higher priority does not get round it. Four lines may wait: "e" takes the place of the
    // ambient one at the end, and "f" finds four of its own priority and is dropped. With 48
    // speakers, ped 49 takes the place of ped 2, the first idle one, while ped 3, idle as well,
    // stays.
    const Case cases[] = {
        {"20 characters stay 2600 ms",
         {say(1000, 1, twenty, 1, "Started"), tick(3599, 1, twenty + " |"), tick(3600, 1, "- |")}},
        {"200 characters stay 9 s",
         {say(0, 1, two_hundred, 1, "Started"), tick(8999, 1, two_hundred + " |"),
          tick(9000, 1, "- |")}},
        {"a line's own seconds beat the automatic time",
         {say_for(0, 1, "hi", 4.5, "Started"), tick(4499, 1, "hi |"), tick(4500, 1, "- |")}},
        {"with `secs` 12 every line stays at least 12 s",
         {say(0, 1, twenty, 1, "Started"), say_for(0, 2, "own time", 3, "Started"),
          tick(11999, 1, twenty + " |"), look(11999, 2, "own time |"), tick(12000, 1, "- |"),
          look(12000, 2, "- |")},
         with_secs(12)},
        {"the same text within 6 s is dropped, after 6 s it is said again",
         {say(0, 1, "hi", 1, "Started"), say(100, 1, "hi", 2, just_said), tick(2000, 1, "- |"),
          say(5999, 1, "hi", 1, just_said), say(6000, 1, "hi", 1, "Started")}},
        {"a text waiting in the queue is not queued twice",
         {say(0, 1, "first", 1, "Started"), say(10, 1, "second", 1, "Queued"),
          say(20, 1, "second", 1, just_said), say(30, 1, "second!", 1, "Queued"),
          look(30, 1, "first | second second!")}},
        {"the repeat window is the ped's own",
         {say(0, 1, "hi", 1, "Started"), say(10, 2, "hi", 1, "Started")}},
        {"an ambient line 10 s after a line ended is dropped, 26 s after it is said",
         {say(0, 1, "hello", 1, "Started"), tick(2000, 1, "- |"),
          say(12000, 1, "nice day", 0, talked_lately), say(26999, 1, "nice day", 0, talked_lately),
          say(28000, 1, "nice day", 0, "Started")}},
        {"an ambient line to a ped saying something else or waiting is dropped",
         {say(0, 1, "hello", 1, "Started"), say(3000, 1, "nice day", 0, talked_lately)}},
        {"two ambient lines to different peds 1 s apart: the second is dropped",
         {say(0, 1, "nice day", 0, "Started"),
          say(1000, 2, "lovely", 0, "Dropped(\"another ambient line just started\")"),
          say(3000, 3, "sunny", 0, "Started")}},
        {"an ambient line never said does not hold others back",
         {say(0, 1, "hello", 1, "Started"), say(100, 1, "nice day", 0, talked_lately),
          say(200, 2, "lovely", 0, "Started")}},
        {"with `ambient` off ambient lines are dropped, others not",
         {say(0, 1, "nice day", 0, "Dropped(\"ambient lines are off\")"),
          say(0, 1, "hello", 1, "Started")},
         without_ambient()},
        {"with `enabled` off every request is ignored",
         {say(0, 1, "hello", 2, "ignored"), look(0, 1, "none")},
         switched_off()},
        {"priority 2 interrupts 1 at once; the line taken off is handed over",
         {say(0, 1, "one", 1, "Started"), say(100, 1, "two", 2, "Interrupted"),
          look(100, 1, "two |"), taken_off(100, "one"), tick(2099, 1, "two |"),
          tick(2100, 1, "- |"), taken_off(2100, "two")}},
        {"priority 1 waits behind 1 and starts 350 ms after it ends",
         {say(0, 1, "x", 1, "Started"), say(100, 1, "y", 1, "Queued"), tick(2000, 1, "- | y"),
          tick(2349, 1, "- | y"), tick(2350, 1, "y |")}},
        {"an interrupting line keeps the queue waiting behind it",
         {say(0, 1, "one", 1, "Started"), say(10, 1, "two", 1, "Queued"),
          say(20, 1, "now", 2, "Interrupted"), look(20, 1, "now | two")}},
        {"waiting lines go in priority order, first come first within one",
         {say(0, 1, "on", 2, "Started"), say(1, 1, "a", 1, "Queued"), say(2, 1, "b", 2, "Queued"),
          say(3, 1, "c", 1, "Queued"), look(3, 1, "on | b a c")}},
        // clear_mod leaves the ped's windows open but holds its next start for 350 ms, so that
        // an ambient line queues behind it.
        {"a fifth waiting line of priority 1 replaces a last ambient one, else is dropped",
         {say(0, 1, "a", 1, "Started"), clear_mod(100, "mirel-a"), say(200, 1, "amb", 0, "Queued"),
          say(210, 1, "b", 1, "Queued"), say(220, 1, "c", 1, "Queued"),
          say(230, 1, "d", 1, "Queued"), look(230, 1, "- | b c d amb"),
          say(240, 1, "e", 1, "Queued"), look(240, 1, "- | b c d e"),
          say(250, 1, "f", 1, queue_full), look(250, 1, "- | b c d e")}},
        {"the 49th speaker is dropped while every speaker has something to say",
         full_board() +
             std::vector<Step>{say(10, 49, "one more", 1, too_many), look(10, 49, "none")}},
        {"the 49th speaker takes the place of the first idle one, at the end",
         full_board() + std::vector<Step>{clear(100, 2), clear(100, 3),
                                          say(200, 49, "one more", 1, "Started"),
                                          look(200, 2, "none"), look(200, 3, "- |"),
                                          look(200, 49, "one more |")}},
        {"clear drops the waiting lines, takes the line off and holds the ped",
         {say(1000, 1, "a", 1, "Started"), say(1010, 1, "b", 1, "Queued"), clear(2000, 1),
          look(2000, 1, "- |"), taken_off(2000, "a"), say(2100, 1, "nice day", 0, talked_lately),
          say(2349, 1, "c", 1, "Queued"), tick(2349, 1, "- | c"), tick(2350, 1, "c |")}},
        {"after clear an ambient line waits 5 s",
         {say(1000, 1, "a", 1, "Started"), clear(1500, 1),
          say(6498, 1, "nice day", 0, talked_lately), say(6499, 1, "nice day", 0, "Started")}},
        {"clear_mod takes off and drops only that mod's lines",
         {say_from(0, "mirel-a", 1, "a1", 1, "Started"),
          say_from(0, "mirel-b", 2, "b1", 1, "Started"),
          say_from(1, "mirel-b", 1, "b2", 1, "Queued"),
          say_from(2, "mirel-a", 1, "a2", 1, "Queued"), clear_mod(100, "mirel-a"),
          look(100, 1, "- | b2"), look(100, 2, "b1 |"), taken_off(100, "a1"),
          tick(449, 1, "- | b2"), tick(450, 1, "b2 |")}},
        {"a speaker goes when its talked window and recent texts have run out",
         {say(0, 1, "hello", 1, "Started"), say(0, 2, "there", 1, "Started"),
          speakers(26999, "1 2"), speakers(27000, "")}},
        {"a cleared speaker is kept while its recent texts count",
         {say(0, 1, "hello", 1, "Started"), clear(10, 1), speakers(5009, "1"), speakers(6000, "")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own board, but the steps of a case share it, so their order and
        // rising times matter: a step builds on what the earlier ones left.
        Board board(c.settings);
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            // The step's index and time go into the failure message, since all cases fail at the
            // same EXPECT.
            SCOPED_TRACE("step " + std::to_string(i) + " at " + std::to_string(c.steps[i].at));
            std::string got = run(board, c.steps[i]);
            // A step without an expectation is still run for its effect. For Speakers and TakenOff
            // the empty string is compared too, as in the check that no speaker is left at 27000.
            // A Tick or Look never yields an empty string, so an empty `expect` there would check
            // nothing.
            if (!c.steps[i].expect.empty() || c.steps[i].op == Op::Speakers ||
                c.steps[i].op == Op::TakenOff) {
                EXPECT_EQ(got, c.steps[i].expect);
            }
        }
    }
}

TEST_F(SpeechBoardTest, TextsAreHashedWithFnv1aAndTimedByCharacters) {
    // With no bytes to mix in, the hash is the 32-bit FNV-1a starting value itself; the longer
    // texts check the mixing step and its order.
    EXPECT_EQ(speech::text_hash(""), 0x811c9dc5u);
    EXPECT_EQ(speech::text_hash("a"), 0xe40c292cu);
    EXPECT_EQ(speech::text_hash("foobar"), 0xbf9cf968u);
    // Ten two-byte characters count as ten: 2.05 s, not 20 bytes' 2.6 s.
    std::string umlauts;
    for (int i = 0; i < 10; ++i) umlauts += "\xc3\xa4";
    // Ten characters take 2050 ms and twenty take 2600, so ten more add 550, or 55 each, over a
    // base of 1500. The two zeros are the line's own seconds and the setting, both unset, which
    // leaves the automatic time.
    EXPECT_EQ(speech::line_duration_ms(Str(umlauts.data(), umlauts.size()), 0, 0), 2050u);
    EXPECT_EQ(speech::line_duration_ms(Str(twenty.data(), twenty.size()), 0, 0), 2600u);
    struct Row {
        double secs;
        float setting;
        u64 ms;
    };
    // A line's own seconds replace the automatic 2600 ms but are held between 500 and 30000: 0.1 s
    // rises to 500 and 45 s falls to 30000. A setting of 40 s meets the same upper limit. Negative
    // seconds count as unset, so -3 gives the automatic time again.
    const Row rows[] = {{0.1, 0, 500}, {45, 0, 30000}, {0, 40, 30000}, {-3, 0, 2600}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.secs);
        EXPECT_EQ(speech::line_duration_ms(Str(twenty.data(), twenty.size()), r.secs, r.setting),
                  r.ms);
    }
}

} // namespace
} // namespace mirel::testing
