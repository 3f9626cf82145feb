// Joining the bus: the block made or found at the candidate addresses, the slot claimed, and
// the lines that say how it went.
#include "bus_test_support.h"

#include <cstring>
#include <thread>

namespace mirel::testing {
namespace {

using bus::Block;

// GoogleTest builds a new fixture for each test, so each starts with its own bus memory. The
// attachments are locals of the test bodies and end before the memory does. Time is an argument of
// attach_mod, in milliseconds, so staleness is tested without real waiting.
class BusAttachTest : public ::testing::Test {
  protected:
    void SetUp() override {
        use_host_services();
        host().clear_debug_output();
    }
    // A view of the raw bytes at a candidate address, so a test can read or alter fields without
    // going through an attachment. It does not check that a block was made there.
    Block& block(std::size_t candidate = 0) {
        return *reinterpret_cast<Block*>(memory.bytes(candidate));
    }
    // `others` leaves out the mod that logs: the first to join reports 0, the second 1. The
    // longest line these arguments can give stays under 200 characters, so snprintf cuts nothing.
    std::string at_line(std::size_t candidate, int slot, int generation, int exports, int others) {
        char text[200];
        std::snprintf(text, sizeof text,
                      "bus: at %#llx, mod slot %d (generation %d), %d export(s); %d other mod(s) "
                      "running",
                      static_cast<unsigned long long>(memory.address(candidate)), slot, generation,
                      exports, others);
        return text;
    }
    FakeBusMemory memory;
};

TEST_F(BusAttachTest, TheFirstModMakesTheBlockAndTheNextJoinsIt) {
    bus::Attachment first, second;
    ASSERT_TRUE(attach_mod(first, memory, "mirel-one", 10000, {{5, "speech_host", "1"}}));
    const Block& b = block();
    EXPECT_EQ(std::memcmp(&b.header.magic, "MIRLBUS1", 8), 0);
    EXPECT_EQ(b.header.version, 1u);
    EXPECT_EQ(b.header.size, 0x40000u);
    EXPECT_EQ(b.header.ready, 1u);
    // The head is the next sequence number to hand out, so the first event posted gets 1.
    EXPECT_EQ(b.header.event_head, 1u);
    EXPECT_STREQ(b.slots[0].name, "mirel-one");
    EXPECT_STREQ(b.slots[0].version, "1.0");
    EXPECT_EQ(b.slots[0].heartbeat, 10000u);

    ASSERT_TRUE(attach_mod(second, memory, "mirel-two", 10001));
    EXPECT_EQ(second.block(), first.block());
    EXPECT_EQ(second.slot(), 1u);
    // The whole log is compared: one line for each attach and no extra one for making the block.
    EXPECT_EQ(bus_log(),
              (std::vector<std::string>{at_line(0, 0, 1, 1, 0), at_line(0, 1, 1, 0, 1)}));
}

TEST_F(BusAttachTest, WithoutTheMemoryFunctionsOrAnAddressTheModRunsAlone) {
    bus::Attachment mod;
    memory.set_available(false);
    EXPECT_FALSE(attach_mod(mod, memory, "mirel-one", 1000));
    memory.set_available(true);
    // The regions themselves are fine, committed and long enough; the foreign magic written below
    // marks them as taken. With all four gone the reason is NoAddress, not NoImports.
    for (std::size_t i = 0; i < 4; ++i) memory.occupy(i, {true, 0x04, 0, 0x40000});
    std::memcpy(memory.bytes(0), "SOMEELSE", 8);
    for (std::size_t i = 1; i < 4; ++i) std::memcpy(memory.bytes(i), "NOTOURS!", 8);
    EXPECT_FALSE(attach_mod(mod, memory, "mirel-one", 1000));
    EXPECT_FALSE(mod.attached());
    EXPECT_EQ(bus_log(),
              (std::vector<std::string>{
                  "bus: not available (NoImports); events and exports stay inside this mod",
                  "bus: not available (NoAddress); events and exports stay inside this mod"}));
}

// Memory at the first candidate that is no block of ours is passed over and never written;
// the second candidate is made instead.
TEST_F(BusAttachTest, MemoryThatIsNoUsableBlockIsSkippedAndLeftAsItWas) {
    struct Case {
        const char* what;
        FakeBusMemory::Region region;
        const char* magic;
        std::uint32_t version;
    };
    // Each row departs in one column from a fitting region, the magic `MIRLBUS1` and version 1.
    // 0x104 is the usual 0x04 with the guard bit 0x100 added. A region from -0x1000 is refused
    // although its 0x41000 bytes reach just as far, and 0x3F000 is 0x1000 bytes short.
    const Case cases[] = {
        {"another magic", {}, "MIRLBUS2", 1},
        {"layout version 2", {}, "MIRLBUS1", 2},
        {"not committed", {false, 0x04, 0, 0x40000}, "MIRLBUS1", 1},
        {"guard page", {true, 0x104, 0, 0x40000}, "MIRLBUS1", 1},
        {"read-only", {true, 0x02, 0, 0x40000}, "MIRLBUS1", 1},
        {"region starts earlier", {true, 0x04, -0x1000, 0x41000}, "MIRLBUS1", 1},
        {"region too short", {true, 0x04, 0, 0x3F000}, "MIRLBUS1", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A block made for one row would be found and joined in the next, so each row gets fresh
        // memory in place of the fixture's.
        FakeBusMemory local;
        local.occupy(0, c.region);
        std::uint8_t* first = local.bytes(0);
        std::memcpy(first, c.magic, 8);
        std::memcpy(first + 8, &c.version, 4);
        // With the ready flag set, the memory does not pass for a block still being made, which a
        // mod would wait for.
        std::uint32_t ready = 1;
        std::memcpy(first + 0x18, &ready, 4);
        // The copy spans the full 0x40000 bytes, so a write to a slot or an event would show as
        // well as one to the header.
        std::vector<std::uint8_t> before(first, first + 0x40000);
        bus::Attachment mod;
        ASSERT_TRUE(attach_mod(mod, local, "mirel-one", 1000));
        EXPECT_EQ(reinterpret_cast<std::uint64_t>(mod.block()), local.address(1));
        EXPECT_TRUE(std::equal(before.begin(), before.end(), first)) << "the first was written";
    }
}

TEST_F(BusAttachTest, ACreatorThatNeverFinishesIsSkippedAfterFiftyWaits) {
    // Zeroed memory looks like a block whose creator has taken the address but not yet written the
    // header, so it is worth waiting for.
    memory.occupy(0);
    bus::Attachment mod;
    ASSERT_TRUE(attach_mod(mod, memory, "mirel-one", 1000));
    // Fifty is the total: making the second block adds no wait.
    EXPECT_EQ(memory.sleeps(), 50);
    EXPECT_EQ(reinterpret_cast<std::uint64_t>(mod.block()), memory.address(1));
    // Still all zero: a block being made is read, never written.
    EXPECT_EQ(block(0).header.magic, 0u);
    EXPECT_EQ(block(0).slots[0].generation, 0u);
}

TEST_F(BusAttachTest, AModWaitsForTheCreatorToFinishTheHeader) {
    memory.occupy(0);
    Block& b = block(0);
    // The magic is there from the start; the ready flag comes on the third wait.
    std::memcpy(&b.header.magic, "MIRLBUS1", 8);
    // The hook runs inside the attaching mod's own wait and gets the number of waits so far, so it
    // can play the creator without a second thread.
    memory.on_sleep = [&](int n) {
        if (n != 3) return;
        b.header.version = 1;
        b.header.size = 0x40000;
        b.header.event_head = 7;
        // The flag is set last and with release order: a reader that loads it with acquire order
        // and sees 1 also sees the version, size and head. Set earlier, it would let a mod join a
        // half-written header.
        __atomic_store_n(&b.header.ready, 1u, __ATOMIC_RELEASE);
    };
    bus::Attachment mod;
    ASSERT_TRUE(attach_mod(mod, memory, "mirel-one", 1000));
    EXPECT_EQ(mod.block(), &b);
    EXPECT_EQ(memory.sleeps(), 3);
}

TEST_F(BusAttachTest, TwoModsStartingTogetherShareOneBlockInTwoSlots) {
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        // New memory in each round makes the threads race to create the block, not just to claim
        // slots.
        FakeBusMemory local;
        bus::Attachment a, b;
        // Holds both threads back until both exist, so that the time to start one does not put its
        // attach well ahead of the other.
        std::atomic<bool> go{false};
        // Each flag is written by one thread and read after the joins, which order the accesses,
        // so plain bools do. The assertion stays on the main thread, since a failed ASSERT in a
        // lambda would leave only the lambda.
        bool a_ok = false, b_ok = false;
        std::thread ta([&] {
            while (!go.load()) std::this_thread::yield();
            a_ok = attach_mod(a, local, "mirel-a", 1000);
        });
        std::thread tb([&] {
            while (!go.load()) std::this_thread::yield();
            b_ok = attach_mod(b, local, "mirel-b", 1000);
        });
        go.store(true);
        ta.join();
        tb.join();
        ASSERT_TRUE(a_ok && b_ok);
        EXPECT_EQ(a.block(), b.block());
        // The thread that loses the race must join at the first candidate; going on to the second
        // would split the mods over two blocks.
        EXPECT_EQ(reinterpret_cast<std::uint64_t>(a.block()), local.address(0));
        EXPECT_NE(a.slot(), b.slot());
    }
}

TEST_F(BusAttachTest, AHotReloadGetsItsSlotBackWithTheNextGeneration) {
    bus::Attachment other, old_copy, new_copy;
    // Takes slot 0, so the reloaded mod has to come back to slot 1. It is also the one other mod
    // in the last log line: its heartbeat is 1000 ms old and still fresh.
    ASSERT_TRUE(attach_mod(other, memory, "mirel-other", 1000));
    ASSERT_TRUE(attach_mod(old_copy, memory, "mirel-one", 1000));
    old_copy.detach();
    // Within the five seconds: the stopped heartbeat already reads as gone.
    ASSERT_TRUE(attach_mod(new_copy, memory, "mirel-one", 2000));
    EXPECT_EQ(new_copy.slot(), old_copy.slot());
    // The slot keeps its count across the detach: 1 for the first claim, 2 now.
    EXPECT_EQ(new_copy.generation(), 2u);
    EXPECT_EQ(bus_log().back(), at_line(0, 1, 2, 0, 1));
}

TEST_F(BusAttachTest, TheGenerationAfterTheLargestIsOne) {
    bus::Attachment first, again;
    ASSERT_TRUE(attach_mod(first, memory, "mirel-one", 1000));
    first.detach();
    // One more than 0xFFFFFFFF wraps to 0 in 32 bits, and 0 is what a slot in zeroed memory holds,
    // so the count steps over it to 1.
    block().slots[0].generation = 0xFFFFFFFF;
    ASSERT_TRUE(attach_mod(again, memory, "mirel-one", 1000));
    EXPECT_EQ(again.generation(), 1u);
}

// A second live copy of one mod (installed twice) gets a slot of its own; sharing one would
// mix the two copies' heartbeats, exports and events.
TEST_F(BusAttachTest, ALiveCopyOfTheSameModKeepsItsSlot) {
    bus::Attachment first, second;
    ASSERT_TRUE(attach_mod(first, memory, "mirel-one", 10000));
    host().clear_debug_output();
    ASSERT_TRUE(attach_mod(second, memory, "mirel-one", 10100));
    EXPECT_EQ(second.slot(), 1u);
    // Still 10000 and not 10100: the second copy wrote no heartbeat into the first one's slot.
    EXPECT_EQ(block().slots[0].heartbeat, 10000u);
    EXPECT_EQ(bus_log()[0],
              "bus: another copy of `mirel-one` runs in mod slot 0; this copy takes mod slot 1");
    // A copy whose heartbeat stopped long ago is a run before this one: its slot is reused.
    bus::Attachment third;
    second.detach();
    // 16000 - 10000 is 6000 ms, past the limit of 5000, so slot 0 can be taken again although
    // `first` never detached.
    ASSERT_TRUE(attach_mod(third, memory, "mirel-one", 16000));
    EXPECT_EQ(third.slot(), 0u);
}

TEST_F(BusAttachTest, TheSixtyFifthModRunsAlone) {
    std::vector<bus::Attachment> mods(65);
    for (int i = 0; i < 64; ++i) {
        // The names differ and the time is the same, so no slot can be reused as an earlier copy's
        // or as a stale one, and 64 mods fill the table.
        std::string name = "mirel-mod" + std::to_string(i);
        ASSERT_TRUE(attach_mod(mods[i], memory, str(name), 1000));
    }
    host().clear_debug_output();
    EXPECT_FALSE(attach_mod(mods[64], memory, "mirel-last", 1000));
    EXPECT_FALSE(mods[64].attached());
    EXPECT_EQ(bus_log(), std::vector<std::string>{"bus: every mod slot is taken; events and "
                                                  "exports stay inside this mod"});
}

TEST_F(BusAttachTest, LongNamesAreCutAtAWholeCharacter) {
    // 46 ASCII bytes and a two-byte character: 48 bytes, of which 47 fit only without it.
    std::string name = "mirel-" + std::string(40, 'x') + "\xc3\xa9";
    bus::Attachment mod;
    ASSERT_TRUE(attach_mod(mod, memory, str(name), 1000));
    EXPECT_EQ(std::string(block().slots[0].name), name.substr(0, 46));
    // A plain cut at 47 bytes would leave a lone 0xC3 here; the ending zero takes its place.
    EXPECT_EQ(block().slots[0].name[46], 0);
}

TEST_F(BusAttachTest, HeldKeysOfAnEarlierRunAreClearedWhenTheAreaIsOurs) {
    bus::Attachment first, again;
    ASSERT_TRUE(attach_mod(first, memory, "mirel-one", 1000));
    bus::HeldKeys* keys = first.held_keys();
    ASSERT_NE(keys, nullptr);
    keys->keys[0] = 0x30;
    keys->keys[3] = 1;
    // Without a detach, the clearing has to come from the next attach. At 9000 this heartbeat is
    // 9000 ms old, so the slot counts as abandoned.
    first.heartbeat(0); // the old run ended without unloading
    ASSERT_TRUE(attach_mod(again, memory, "mirel-one", 9000));
    EXPECT_EQ(keys->keys[0] | keys->keys[3], 0u);
    // An area with somebody else's magic is not ours to use.
    std::memcpy(&block().held_keys_magic, "OTHERKEY", 8);
    // The magic is looked at when held_keys is called, not just while attaching, so a later change
    // takes the area away.
    EXPECT_EQ(again.held_keys(), nullptr);
}

} // namespace
} // namespace mirel::testing
