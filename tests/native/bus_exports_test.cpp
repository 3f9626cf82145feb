// Exports on the bus: publishing and withdrawing them, listing mods and exports with their
// liveness, electing the hosts of shared services, and the menu title.
#include "bus/calls.h"
#include "bus/election.h"
#include "bus/text_field.h"
#include "bus/title.h"
#include "bus_test_support.h"

#include <cstring>

namespace mirel::testing {
namespace {

using bus::ExportSpec;

// SetUp attaches nothing: slot numbers and places in the export table depend on the order in which
// mods join, so each test sets up its own.
class BusExportsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        use_host_services();
        host().clear_debug_output();
    }
    bus::Block& block() { return *reinterpret_cast<bus::Block*>(memory.bytes(0)); }
    // "owner kind name=value alive" for every listed export.
    std::vector<std::string> listed(const bus::Attachment& mod, u64 now) {
        // The texts are copied into strings because the listing they are taken from ends with this
        // call. A fresh listing each time also keeps earlier results out.
        bus::Listing listing;
        mod.list(listing, now);
        std::vector<std::string> out;
        for (const bus::ExportView& e : listing.exports())
            out.push_back(std::string(e.owner.data(), e.owner.size()) + " " +
                          std::to_string(e.kind) + " " + std::string(e.name.data(), e.name.size()) +
                          "=" + std::string(e.value.data(), e.value.size()) +
                          (e.alive ? "" : " dead"));
        return out;
    }
    FakeBusMemory memory;
};

TEST_F(BusExportsTest, ExportsAreListedInTableOrderAndRepublishingReplacesThem) {
    bus::Attachment one, two;
    ASSERT_TRUE(
        attach_mod(one, memory, "mirel-one", 1000, {{1, "ping", "a"}, {5, "speech_host", "1"}}));
    ASSERT_TRUE(attach_mod(two, memory, "mirel-two", 1000, {{3, "menu", "Two"}}));
    // Withdrawing one's frees its entries; the next export takes the first free one.
    EXPECT_EQ(one.publish(nullptr, 0), 0u);
    // Entries 0 and 1 are free again while mirel-two's menu stays in entry 2, so x and y are
    // listed before it. publish returns how many exports were stored.
    ExportSpec again[] = {{2, "x", "1"}, {2, "y", "2"}};
    EXPECT_EQ(one.publish(again, 2), 2u);
    EXPECT_EQ(listed(one, 1000), (std::vector<std::string>{"mirel-one 2 x=1", "mirel-one 2 y=2",
                                                           "mirel-two 3 menu=Two"}));
}

TEST_F(BusExportsTest, ModsUnloadedSixSecondsAgoAreNotAliveAndTheirExportsAreGone) {
    bus::Attachment one, two;
    ASSERT_TRUE(attach_mod(one, memory, "mirel-one", 1000, {{3, "menu", "One"}}, 0x1234));
    ASSERT_TRUE(attach_mod(two, memory, "mirel-two", 1000, {{3, "menu", "Two"}}, 0x5678));
    // Detaching withdraws the exports at once. Those of a mod that merely fell silent would still
    // be listed, marked dead.
    one.detach();
    // Without this, mirel-two's heartbeat would be 6000 ms old as well and it would count as gone.
    two.heartbeat(7000);
    bus::Listing listing;
    two.list(listing, 7000);
    ASSERT_EQ(listing.mods().size(), 2u);
    EXPECT_EQ(listing.mods()[0].name, Str("mirel-one"));
    EXPECT_FALSE(listing.mods()[0].alive);
    EXPECT_TRUE(listing.mods()[1].alive);
    EXPECT_EQ(listed(two, 7000), std::vector<std::string>{"mirel-two 3 menu=Two"});
    // The slot still carries the name, yet the lookup gives 0, which stands for no entry function.
    EXPECT_EQ(bus::find_entry(*two.block(), "mirel-one", 7000), 0u);
    EXPECT_EQ(bus::find_entry(*two.block(), "mirel-two", 7000), 0x5678u);
}

// Liveness by heartbeat alone: 4999 ms old is alive, 5000 is not, one from a clock ahead is.
TEST_F(BusExportsTest, AnExportIsAliveWhileItsOwnersHeartbeatIsFresh) {
    bus::Attachment one;
    ASSERT_TRUE(attach_mod(one, memory, "mirel-one", 10000, {{1, "e", "v"}}));
    struct Case {
        u64 now;
        bool alive;
    };
    // The ages are 4999 and 5000 ms, and at 9000 the heartbeat lies 1000 ms ahead. In unsigned
    // arithmetic 9000 - 10000 wraps to a huge age, so a plain subtraction would call that owner
    // dead.
    for (Case c : {Case{14999, true}, Case{15000, false}, Case{9000, true}}) {
        SCOPED_TRACE(c.now);
        EXPECT_EQ(listed(one, c.now)[0], c.alive ? "mirel-one 1 e=v" : "mirel-one 1 e=v dead");
    }
}

TEST_F(BusExportsTest, NamesAndValuesAreCutAtWholeCharactersAndTheRestIsZero) {
    std::string name = std::string(46, 'n') + "\xe2\x82\xac";      // 49 bytes
    std::string value = std::string(118, 'v') + "\xc3\xa9" + "zz"; // 122 bytes
    bus::Attachment one;
    // The euro sign would take bytes 47 to 49 of the name and does not fit whole, so 46 remain. In
    // the value the two-byte character would end at byte 120, which is too far, and the `zz`
    // behind it is not moved up into the gap.
    ASSERT_TRUE(attach_mod(one, memory, "mirel-one", 1000, {{7, str(name), str(value)}}));
    const bus::ExportEntry& e = block().exports[0];
    // The owner is stored as slot + 1, so slot 0 shows as 1.
    EXPECT_EQ(e.owner, 1);
    EXPECT_EQ(e.kind, 7);
    EXPECT_EQ(std::string(e.name), name.substr(0, 46));
    EXPECT_EQ(std::string(e.value), value.substr(0, 118));
    for (std::size_t i = 46; i < sizeof e.name; ++i) EXPECT_EQ(e.name[i], 0) << i;
}

TEST_F(BusExportsTest, ExportsBeyondTheTableAreDroppedWithALine) {
    bus::Attachment filler, one;
    // 510 entries leave room for 2 in a table of 512. They are identical and each still takes an
    // entry: duplicates are not merged.
    std::vector<ExportSpec> many(510, ExportSpec{1, "f", "1"});
    ASSERT_TRUE(attach_mod(filler, memory, "mirel-filler", 1000, many));
    host().clear_debug_output();
    // Running out of entries does not fail the attach: the mod joins with the 2 exports that fit,
    // and its joining line counts those and not the 4 it asked for.
    ASSERT_TRUE(attach_mod(one, memory, "mirel-one", 1000,
                           {{1, "a", ""}, {1, "b", ""}, {1, "c", ""}, {5, "speech_host", "1"}}));
    std::vector<std::string> lines = bus_log();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "bus: only 2 of 4 exports fit");
    EXPECT_NE(lines[1].find("2 export(s); 1 other mod(s) running"), std::string::npos) << lines[1];
}

TEST_F(BusExportsTest, TextFieldsThatAreNotUtf8ReadAsEmpty) {
    // 0xC3 opens a two-byte character that `b` cannot complete. The whole field then reads as
    // empty, including the sound `a` before the break.
    const char broken[8] = {'a', char(0xC3), 'b', 0, 0, 0, 0, 0};
    const char full[4] = {'a', 'b', 'c', 'd'}; // no zero: read to the full width
    EXPECT_EQ(bus::read_field(broken, sizeof broken), Str());
    EXPECT_EQ(bus::read_field(full, sizeof full), Str("abcd"));
}

TEST_F(BusExportsTest, HostRanksAreUnsignedDecimalsAndEverythingElseIsZero) {
    struct Case {
        const char* value;
        u64 rank;
    };
    // A leading plus sign and leading zeros are allowed, a trailing space is not. The largest
    // 64-bit number counts in full, and one more gives 0 instead of wrapping or stopping at the
    // maximum.
    const Case cases[] = {{"1", 1},
                          {"+2", 2},
                          {"x", 0},
                          {"-1", 0},
                          {"", 0},
                          {"+", 0},
                          {"4 ", 0},
                          {"18446744073709551615", ~u64{0}},
                          {"18446744073709551616", 0},
                          {"007", 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(bus::host_rank(Str::from_cstr(c.value)), c.rank);
    }
}

TEST_F(BusExportsTest, TheSpeechHostIsTheFirstLiveOwnerOfTheHighestRank) {
    bus::Attachment a, b, c, d;
    ASSERT_TRUE(attach_mod(a, memory, "mirel-a", 1000, {{5, "speech_host", "1"}}));
    ASSERT_TRUE(attach_mod(b, memory, "mirel-b", 1000, {{5, "speech_host", "+2"}}));
    ASSERT_TRUE(
        attach_mod(c, memory, "mirel-c", 1000, {{5, "speech_host", "x"}, {4, "speech_host", "9"}}));
    ASSERT_TRUE(attach_mod(d, memory, "mirel-d", 1000, {{5, "speech_host", "+2"}}));
    bus::Listing listing;
    a.list(listing, 1000);
    // b and d tie at 2, and the earlier export in the table wins. The 9 is of kind 4 and has no
    // say among exports of kind 5.
    EXPECT_EQ(bus::speech_host_slot(listing), Optional<u32>(b.slot()));
    // Without b, a's 1 beats c's "x" and nothing stands for 9 of the wrong kind.
    b.detach();
    d.detach();
    // The same listing is filled again, so list has to replace the old content; otherwise b would
    // still win.
    a.list(listing, 1000);
    EXPECT_EQ(bus::speech_host_slot(listing), Optional<u32>(a.slot()));
    a.detach();
    c.detach();
    a.list(listing, 1000);
    EXPECT_FALSE(bus::speech_host_slot(listing).has_value());
}

TEST_F(BusExportsTest, TheControllerHostMenuGoesByItsOwnersHighestPadHostRank) {
    // An older mod's menu with no pad_host first, then two current ones.
    bus::Attachment old, a, b;
    ASSERT_TRUE(attach_mod(old, memory, "mirel-old", 1000, {{3, "menu", "Old"}}));
    ASSERT_TRUE(
        attach_mod(a, memory, "mirel-a", 1000,
                   {{3, "menu", "A"}, {4, "pad_host", "4"}, {4, "pad_chord", "LB+RB;800"}}));
    // Old's menu is entry 0, a's exports are 1 to 3 and b's are 4 to 6. b offers two ranks and the
    // higher one counts: 6 beats a's 4, where its first rank would only tie.
    ASSERT_TRUE(attach_mod(b, memory, "mirel-b", 1000,
                           {{3, "menu", "B"}, {4, "pad_host", "4"}, {4, "pad_host", "+6"}}));
    bus::Listing listing;
    a.list(listing, 1000);
    Optional<usize> host = bus::pad_host_menu(listing);
    ASSERT_TRUE(host.has_value());
    // The result is an index into the listing's exports, not a slot number.
    EXPECT_EQ(listing.exports()[host.value()].owner, Str("mirel-b"));

    // The host moves its menu in front, so that older mods, which take the first, agree.
    EXPECT_TRUE(b.move_menu_export_first());
    // False because the menu is in front already and nothing had to move.
    EXPECT_FALSE(b.move_menu_export_first());
    EXPECT_EQ(std::string(block().exports[0].value), "B");
    EXPECT_EQ(block().exports[0].owner, b.slot() + 1);
    // The two entries changed places: Old now sits in entry 4, where B was, and each owner went
    // along with its text.
    EXPECT_EQ(std::string(block().exports[4].value), "Old");
    EXPECT_EQ(block().exports[4].owner, old.slot() + 1);
}

TEST_F(BusExportsTest, TheBusNameHasTheFrameworkPrefixOnce) {
    EXPECT_EQ(bus::bus_name_of("mirel-durvik").view(), Str("mirel-durvik"));
    EXPECT_EQ(bus::bus_name_of("durvik").view(), Str("mirel-durvik"));
    // The prefix is `mirel-` with its hyphen. `mirel_` does not count as one here, although
    // menu_title drops it.
    EXPECT_EQ(bus::bus_name_of("mirel_x").view(), Str("mirel-mirel_x"));
    EXPECT_EQ(bus::menu_title("mirel-durvik", "mirel-durvik").view(), Str("Durvik"));
}

TEST_F(BusExportsTest, TheMenuTitleIsTheNameInCapitalisedWords) {
    struct Case {
        const char* name;
        const char* title;
    };
    // Underscores, hyphens and spaces part words, and a run of them gives one space. A capital can
    // take more characters than its letter, as the sharp s does. If nothing is left, as with
    // `__-`, the bus name becomes the title. The sharp s literal is split because a hex escape
    // takes in every hex digit that follows, and `e` is one.
    const Case cases[] = {
        {"durvik", "Durvik"},
        {"mirel_fast-travel  tool", "Fast Travel Tool"},
        {"mirel-x", "X"},
        {"\xc3\x9f"
         "ee",
         "SSee"},                                   // a leading sharp s becomes two letters
        {"\xc3\xa9t\xc3\xa9", "\xc3\x89t\xc3\xa9"}, // only the first character changes
        {"\xd1\x84_\xe1\xbe\x80", "\xd0\xa4 \xe1\xbc\x88\xce\x99"},
        {"mirel-", "mirel-mirel-"},
        {"__-", "mirel-__-"},
        {"3d_view", "3d View"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Str name = Str::from_cstr(c.name);
        // Put together by hand and not with bus_name_of, so a name that has the prefix gets it
        // twice. The title `mirel-mirel-` thus shows that the fallback is this argument,
        // unchanged.
        String bus_name("mirel-");
        bus_name.append(name);
        EXPECT_EQ(bus::menu_title(name, bus_name).view(), Str::from_cstr(c.title));
    }
}

} // namespace
} // namespace mirel::testing
