// The caller's side of calls between mods: finding the other mod's entry function, checking it
// is still mapped, and what each answer becomes.
#include "bus/calls.h"
#include "bus_test_support.h"
#include "sys/utf8.h"

#include <cstring>
#include <functional>

namespace mirel::testing {
namespace {

// The other mod's entry function: answers with `answer_status` and `answer_bytes`, and
// remembers what it was asked.
struct Callee {
    i32 status = 0;
    std::string output;
    // The largest u64 means that the number of bytes really copied is reported. Another value lets
    // a test claim a length that does not match the output.
    std::uint64_t reported_length = ~std::uint64_t{0}; // the output's size unless set
    int calls = 0;
    std::uint32_t op = 0;
    std::string name;
    std::vector<std::uint8_t> arguments;
    std::uint64_t capacity = 0;
};
// Global because the bus is given just the address of `entry`, with no context pointer that could
// carry test state. SetUp resets it, or one test's answers would reach the next.
Callee callee;

// Reached through the address the target publishes, so its signature has to match what the caller
// invokes. The name and arguments are copied because the tests look at them after the call has
// returned. Output is written only up to `capacity`, whatever length is then reported, so a false
// length does not damage the caller's buffer.
MIREL_MSABI i32 entry(u32 op, const char* name, u64 name_length, const u8* arguments,
                      u64 argument_length, u8* output, u64 capacity, u64* output_length) {
    *output_length = 0;
    ++callee.calls;
    callee.op = op;
    callee.name.assign(name, name_length);
    callee.arguments.assign(arguments, arguments + argument_length);
    callee.capacity = capacity;
    std::size_t n = std::min<std::size_t>(callee.output.size(), capacity);
    std::memcpy(output, callee.output.data(), n);
    *output_length = callee.reported_length == ~std::uint64_t{0} ? n : callee.reported_length;
    return callee.status;
}

// The caller takes slot 0 and the target slot 1 of one block. Both heartbeats are 1000, the
// default `now` of call(), so the target counts as alive unless a test moves the clock.
class BusCallsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        use_host_services();
        callee = Callee{};
        ASSERT_TRUE(attach_mod(caller, memory, "mirel-caller", 1000));
        ASSERT_TRUE(
            attach_mod(target, memory, "mirel-target", 1000, {}, reinterpret_cast<u64>(&entry)));
    }
    bus::CommandAnswer call(u64 now = 1000) {
        Vec<bus::Value> arguments;
        arguments.push(bus::Value::integer(42));
        return bus::call_command(memory.platform(), *caller.block(), "mirel-target", "greet",
                                 arguments, now);
    }
    FakeBusMemory memory;
    bus::Attachment caller, target;
};

TEST_F(BusCallsTest, ACommandGetsItsArgumentsAndItsResultComesBackAsValues) {
    Vec<u8> result;
    Vec<bus::Value> values;
    values.push(bus::Value::text("hi"));
    // The bus's own encoder makes the callee's answer: a tag, two length bytes and `hi`, 5 bytes
    // that the caller has to decode again.
    bus::encode(result, values);
    callee.output.assign(reinterpret_cast<const char*>(result.data()), result.size());
    bus::CommandAnswer answer = call();
    ASSERT_TRUE(answer.result.ok());
    ASSERT_EQ(answer.result.value().size(), 1u);
    EXPECT_EQ(answer.result.value()[0].as_str(), Str("hi"));
    EXPECT_EQ(callee.op, bus::command_op);
    EXPECT_EQ(callee.name, "greet");
    // One integer: the tag byte 1 and eight bytes for 42.
    EXPECT_EQ(callee.arguments.size(), 9u);
    EXPECT_EQ(callee.arguments[0], 1);
    EXPECT_EQ(callee.capacity, bus::command_output_capacity);
}

TEST_F(BusCallsTest, EveryStatusBecomesAnErrorKind) {
    struct Case {
        i32 status;
        Error error;
    };
    // A positive status is no success: 1 is treated like the unknown -7. The output stays empty
    // here, so the texts in the errors come from the bus and not from the callee.
    const Case cases[] = {
        {-1, Error::no_such_export()},
        {-2, Error::busy()},
        {-3, Error::failed(bus::command_failed_text)},
        {-4, Error::no_such_export()},
        {-5, Error::failed(bus::result_too_long_text)},
        {-6, Error::invalid_argument(bus::invalid_values_text)},
        {-7, Error::failed(bus::unknown_status_text)},
        {1, Error::failed(bus::unknown_status_text)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        callee.status = c.status;
        bus::CommandAnswer answer = call();
        ASSERT_FALSE(answer.result.ok());
        EXPECT_EQ(answer.result.error(), c.error);
    }
}

// The error text stays beside the error: an `Error` owns no text.
TEST_F(BusCallsTest, AFailedCommandsTextComesBackBesideTheError) {
    callee.status = -3;
    callee.output = "the game has no such weapon";
    bus::CommandAnswer answer = call();
    EXPECT_EQ(answer.result.error(), Error::failed(bus::command_failed_text));
    EXPECT_EQ(answer.failure_text.view(), Str("the game has no such weapon"));
    // Cut by the other mod inside a character: the rest still reads as text.
    callee.output = "ab\xe2\x82";
    // 0xE2 0x82 begins a three-byte character that never ends. Only validity is checked, not what
    // becomes of the broken tail.
    EXPECT_TRUE(utf8::valid(call().failure_text.view()));
}

TEST_F(BusCallsTest, AResultThatIsNoValueSequenceOrOverrunsTheBufferIsAFailure) {
    // The status is 0 in both halves, so the failure comes from the output. Tag 9 is no known kind
    // of value.
    callee.output = "\x09";
    EXPECT_EQ(call().result.error(), Error::failed(bus::bad_result_text));
    // Empty output alone would decode to an empty list. What fails is the length, one past the
    // capacity: the caller has to refuse it before decoding, or it would read beyond its own
    // buffer.
    callee.output = "";
    callee.reported_length = bus::command_output_capacity + 1;
    EXPECT_EQ(call().result.error(), Error::failed(bus::bad_result_text));
}

TEST_F(BusCallsTest, NoCallIsMadeToAnAbsentDeadOrUnmappedMod) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
        u64 now;
    };
    // In the stale row only the clock moves: 6000 - 1000 is 5000 ms, exactly the age at which a
    // mod stops counting as alive.
    const Case cases[] = {
        {"no such mod", [] {}, 1000},
        {"stale heartbeat", [] {}, 6000},
        {"entry withdrawn", [&] { target.set_entry(0); }, 1000},
        {"library gone", [&] { memory.unmap(reinterpret_cast<u64>(&entry)); }, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.arrange();
        // Compared as a std::string, since == on two char pointers would compare addresses.
        Str name = std::string(c.what) == "no such mod" ? Str("mirel-nobody") : Str("mirel-target");
        Vec<bus::Value> none;
        bus::CommandAnswer answer =
            bus::call_command(memory.platform(), *caller.block(), name, "greet", none, c.now);
        EXPECT_EQ(answer.result.error(), Error::no_such_export());
        EXPECT_EQ(
            bus::queue_action_of(memory.platform(), *caller.block(), name, "menu", c.now).error(),
            Error::no_such_export());
    }
    // Checked after the loop, so it covers the command and the queued action of each row: the
    // error was found without running the entry function.
    EXPECT_EQ(callee.calls, 0);
}

TEST_F(BusCallsTest, QueueingAnActionSendsOpThreeWithASmallBuffer) {
    EXPECT_TRUE(
        bus::queue_action_of(memory.platform(), *caller.block(), "mirel-target", "menu", 1000)
            .ok());
    EXPECT_EQ(callee.op, bus::queue_action_op);
    EXPECT_EQ(callee.name, "menu");
    EXPECT_TRUE(callee.arguments.empty());
    // An action sends no arguments and its caller looks only at success or error, so 16 bytes do
    // in place of the command's capacity.
    EXPECT_EQ(callee.capacity, 16u);
    // The status means the same as for a command: -2 is busy.
    callee.status = -2;
    EXPECT_EQ(bus::queue_action_of(memory.platform(), *caller.block(), "mirel-target", "menu", 1000)
                  .error(),
              Error::busy());
}

} // namespace
} // namespace mirel::testing
