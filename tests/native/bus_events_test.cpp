// Events between mods through the ring, and the value encoding they carry.
#include "bus/values.h"
#include "bus_test_support.h"

#include <cmath>
#include <cstring>

namespace mirel::testing {
namespace {

// Sender and reader are separate attachments in one block, in slots 0 and 1. The reader attaches
// before anything is posted, so its place in the ring is at the first event.
class BusEventsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        use_host_services();
        ASSERT_TRUE(attach_mod(sender, memory, "mirel-sender", 1000));
        ASSERT_TRUE(attach_mod(reader, memory, "mirel-reader", 1000));
        host().clear_debug_output();
    }
    // A failed ASSERT leaves only this helper: the test is marked as failed but goes on.
    void post(const std::string& name, const std::vector<std::uint8_t>& payload = {}) {
        ASSERT_TRUE(sender.post_event(str(name), payload.data(), payload.size()).ok());
    }
    // Reading moves the reader's place forward, so a second call returns only what was posted in
    // between. Each event becomes `name@sender`, which lets one comparison check order, names and
    // senders.
    std::vector<std::string> read() {
        Vec<bus::ReceivedEvent> events;
        reader.read_events(events);
        std::vector<std::string> names;
        for (const bus::ReceivedEvent& e : events)
            names.push_back(std::string(e.name().data(), e.name().size()) + "@" +
                            std::string(e.sender().data(), e.sender().size()));
        return names;
    }
    bus::Block& block() { return *reinterpret_cast<bus::Block*>(memory.bytes(0)); }
    FakeBusMemory memory;
    bus::Attachment sender, reader;
};

TEST_F(BusEventsTest, EventsPostedAfterAttachingAreReadOnceInOrder) {
    post("a.first");
    post("a.second");
    // Two events are out and the head is 3, so the late mod starts there: it gets a.third and
    // nothing older.
    bus::Attachment late;
    ASSERT_TRUE(attach_mod(late, memory, "mirel-late", 1000));
    host().clear_debug_output();
    post("a.third");
    EXPECT_EQ(read(), (std::vector<std::string>{"a.first@mirel-sender", "a.second@mirel-sender",
                                                "a.third@mirel-sender"}));
    EXPECT_TRUE(read().empty());
    Vec<bus::ReceivedEvent> seen;
    late.read_events(seen);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].name(), Str("a.third"));
    // An event's entry is its sequence number modulo the 256 entries, so event 3 lies in entry 3.
    // The sender is stored as slot + 1, so 0 names no slot.
    const bus::EventEntry& entry = block().events[3];
    EXPECT_EQ(entry.sequence, 3u);
    EXPECT_EQ(entry.sender, sender.slot() + 1);
    EXPECT_EQ(block().header.event_head, 4u);
    EXPECT_TRUE(bus_log().empty());
}

TEST_F(BusEventsTest, AReaderThreeHundredBehindLosesFortyFourAndReadsTheNewest) {
    // The sequence numbers run from 1 to 300 and the ring keeps the last 256, which are 45 to 300.
    // The names count from 0, so the oldest one left is `e.44`. The 300 - 256 = 44 lost events are
    // reported in a single line.
    for (int i = 0; i < 300; ++i) post("e." + std::to_string(i));
    std::vector<std::string> got = read();
    ASSERT_EQ(got.size(), 256u);
    EXPECT_EQ(got.front(), "e.44@mirel-sender");
    EXPECT_EQ(got.back(), "e.299@mirel-sender");
    EXPECT_EQ(bus_log(), std::vector<std::string>{
                             "events: 44 event(s) from other mods were overwritten before this "
                             "mod read them"});
}

TEST_F(BusEventsTest, AnEntryOverwrittenSinceIsSkippedWithoutALine) {
    post("kept.one");
    post("gone");
    post("kept.two");
    // A writer that has since used the entry for a newer sequence number.
    block().events[2].sequence = 2 + 256;
    // 258 modulo 256 is 2, so the entry is the right one but holds another event. The reader
    // expects sequence 2, finds 258 and goes on to 3. The head is still 4, so the reader is not a
    // full ring behind and has no loss to report.
    EXPECT_EQ(read(), (std::vector<std::string>{"kept.one@mirel-sender", "kept.two@mirel-sender"}));
    EXPECT_TRUE(bus_log().empty());
}

TEST_F(BusEventsTest, TheSenderOutsideTheSlotsIsNamelessAndPayloadsStopAt448) {
    std::vector<std::uint8_t> full(448, 0x03);
    post("x", full);
    // One byte over the limit is refused and takes no entry: a single event is read below.
    EXPECT_FALSE(sender.post_event("x", std::vector<std::uint8_t>(449).data(), 449).ok());
    // 65 would be slot 64, one past the last of the 64 slots, and looking up its name would read
    // outside the slot table.
    block().events[1].sender = 65;
    // The reader caps the length at 448, since 65535 bytes would run far past the payload of one
    // entry.
    block().events[1].payload_length = 0xFFFF; // an older writer's wrong length
    Vec<bus::ReceivedEvent> events;
    reader.read_events(events);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].sender(), Str());
    EXPECT_EQ(events[0].payload_size(), 448u);
}

class BusValuesTest : public ::testing::Test {
  protected:
    void SetUp() override { use_host_services(); }
};

std::vector<std::uint8_t> encoded(const Vec<bus::Value>& values) {
    Vec<u8> out;
    bus::encode(out, values);
    return std::vector<std::uint8_t>(out.begin(), out.end());
}

TEST_F(BusValuesTest, EveryKindSurvivesTheRoundTrip) {
    Vec<bus::Value> values;
    values.push(bus::Value::integer(-5));
    values.push(bus::Value::number(2.5));
    values.push(bus::Value::boolean(true));
    values.push(bus::Value::text("h\xc3\xa9"));
    values.push(bus::Value::triple(1, 2, 0xFFFFFFFF));
    std::vector<std::uint8_t> bytes = encoded(values);
    // A tag byte comes before each value. After it an integer or a number takes 8 bytes, a boolean
    // 1, this text 2 for its length and 3 for its bytes, and the triple three times 4. The tags
    // therefore lie at 0, 9, 18, 20 and 26.
    EXPECT_EQ(bytes.size(), 9u + 9 + 2 + 6 + 13);
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[18], 3);
    EXPECT_EQ(bytes[20], 4);
    EXPECT_EQ(bytes[21], 3); // the text's length, little-endian
    EXPECT_EQ(bytes[22], 0);
    Result<Vec<bus::Value>> back = bus::decode(bytes.data(), bytes.size());
    ASSERT_TRUE(back.ok());
    const Vec<bus::Value>& v = back.value();
    ASSERT_EQ(v.size(), 5u);
    EXPECT_EQ(v[0].as_int(), -5);
    EXPECT_EQ(v[1].as_num(), 2.5);
    EXPECT_TRUE(v[2].as_bool());
    EXPECT_EQ(v[3].as_str(), Str("h\xc3\xa9"));
    EXPECT_EQ(v[4].as_triple()[2], 0xFFFFFFFFu);
    // No bytes at all are a valid sequence of no values, and the null pointer is not read.
    EXPECT_TRUE(bus::decode(nullptr, 0).ok());
}

TEST_F(BusValuesTest, ABrokenValueMakesTheWholeSequenceInvalid) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    // Some rows begin with a sound boolean, such as 3, 1 before the unknown tag 6: what was
    // decoded ahead of the fault is not handed out. Others stop early: the number has 7 of its 8
    // bytes, the triple 11 of 12, and one text claims 3 bytes with 2 left.
    const Case cases[] = {
        {"unknown tag", {3, 1, 6}},
        {"tag 0", {0}},
        {"short integer", {3, 0, 1, 1, 2, 3}},
        {"short number", {2, 0, 0, 0, 0, 0, 0, 0}},
        {"bool without its byte", {3}},
        {"text longer than the rest", {4, 3, 0, 'a', 'b'}},
        {"text length cut in half", {4, 1}},
        {"text not UTF-8", {3, 1, 4, 2, 0, 0xC3, 'a'}},
        {"short triple", {5, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Result<Vec<bus::Value>> r = bus::decode(c.bytes.data(), c.bytes.size());
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error(), Error::invalid_argument(bus::invalid_values_text));
    }
}

TEST_F(BusValuesTest, LongTextsAreCutToAWholeCharacterWithinTheLengthField) {
    // 65534 + 2 is 65536, one more than a two-byte length can hold. A cut at 65535 would split the
    // last character, so it is dropped whole and 65534 bytes remain.
    std::string text = std::string(65534, 'a') + "\xc3\xa9";
    Vec<bus::Value> values;
    values.push(bus::Value::text(str(text)));
    std::vector<std::uint8_t> bytes = encoded(values);
    ASSERT_EQ(bytes.size(), 3u + 65534);
    Result<Vec<bus::Value>> back = bus::decode(bytes.data(), bytes.size());
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back.value()[0].as_str().size(), 65534u);
}

TEST_F(BusValuesTest, IntegersComeFromIntsAndWholeNumbersBelowNineTimesTenToTheFifteenth) {
    struct Case {
        double number;
        bool whole;
    };
    // The limit itself is excluded on both sides. It lies under 2^53, about 9.007e15, up to which
    // a double holds whole numbers exactly, so the conversion loses nothing. NaN and infinity are
    // not whole, and -0.0 becomes 0, which compares equal to it.
    const Case cases[] = {
        {3.0, true},  {-8999999999999999.0, true}, {9e15, false}, {-9e15, false}, {2.5, false},
        {NAN, false}, {INFINITY, false},           {-0.0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        Optional<i64> v = bus::Value::number(c.number).integer_value();
        EXPECT_EQ(v.has_value(), c.whole);
        if (c.whole) {
            EXPECT_EQ(double(v.value()), c.number);
        }
    }
    EXPECT_EQ(bus::Value::integer(-7).integer_value(), Optional<i64>(-7));
    // The kind decides and not the content: the text `3` is not parsed, and true does not count as
    // 1.
    EXPECT_FALSE(bus::Value::text("3").integer_value().has_value());
    EXPECT_FALSE(bus::Value::boolean(true).integer_value().has_value());
}

} // namespace
} // namespace mirel::testing
