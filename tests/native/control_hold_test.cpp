// Holding back the game's controls: the two plain functions only when their first bytes are
// the measured build's and the controls object looks real, the per-control calls always.
#include "game_fixture.h"

#include "engine/controls.h"

#include <cstring>
#include <vector>

namespace mirel::testing {
namespace {

constexpr std::uint32_t player_controls = 0x00A335F0;
constexpr std::uint32_t disable_all = 0x02233910;
constexpr std::uint32_t disable_value = 0x0A9B3F54;

const std::vector<std::uint32_t> known_ids = {1291350480, 3538828062, 2182701058};

class ControlHoldTest : public GameTest {
  protected:
    sim::game::GameModel& model() { return image->model(); }
    void set_value(std::uint32_t v) { std::memcpy(image->at(disable_value), &v, 4); }
};

TEST_F(ControlHoldTest, TheMeasuredBuildDisablesAllControlsAndEachKnownOne) {
    attach();
    set_value(0xA5);
    engine::ControlHold hold;
    hold.hold();
    ASSERT_EQ(model().disable_all_calls.size(), 1u);
    EXPECT_EQ(model().disable_all_calls[0].controls, model().player_controls);
    EXPECT_EQ(model().disable_all_calls[0].frames, 120);
    EXPECT_EQ(model().disable_all_calls[0].value, 0xA5u);
    EXPECT_EQ(model().disabled_controls, known_ids);
    EXPECT_TRUE(model().protocol_errors.empty()) << model().protocol_errors[0];
}

// A changed byte in either function switches the plain calls off for good: restoring it later
// does not bring them back. The per-control calls go on.
TEST_F(ControlHoldTest, ADifferentFirstByteSwitchesThePlainCallsOff) {
    struct Case {
        std::uint32_t function;
        std::uint32_t offset;
    };
    for (Case c : {Case{player_controls, 0}, Case{player_controls, 12}, Case{disable_all, 0},
                   Case{disable_all, 13}}) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.function << "+" << c.offset);
        attach();
        unsigned char& byte = *image->at(c.function + c.offset);
        unsigned char kept = byte;
        byte ^= 0x01;
        engine::ControlHold hold;
        hold.hold();
        byte = kept;
        hold.hold();
        EXPECT_EQ(model().calls("player_controls"), 0);
        EXPECT_TRUE(model().disable_all_calls.empty());
        EXPECT_EQ(model().disabled_controls.size(), 2 * known_ids.size());
    }
}

TEST_F(ControlHoldTest, AControlsPointerOutOfRangeIsNotPassedOn) {
    attach();
    const std::uint64_t good = model().player_controls;
    struct Case {
        std::uint64_t pointer;
        bool passed;
    };
    // Only a readable object may be passed on: the game's function reads it at once.
    for (Case c : {Case{0, false}, Case{0xFFF8, false}, Case{good + 4, false},
                   Case{0x7FFFFFFF0000, false}, Case{good, true}}) {
        SCOPED_TRACE(::testing::Message() << std::hex << c.pointer);
        model().disable_all_calls.clear();
        model().player_controls = c.pointer;
        engine::ControlHold hold;
        hold.hold();
        EXPECT_EQ(model().disable_all_calls.size(), c.passed ? 1u : 0u);
    }
}

TEST_F(ControlHoldTest, AnotherBuildCallsNothing) {
    attach();
    sim::Host::set_build_stamp(link_bytes(), measured_build_stamp + 1);
    engine::ControlHold hold;
    hold.hold();
    EXPECT_EQ(model().calls("player_controls"), 0);
    EXPECT_EQ(model().calls("disable_control"), 0);
    EXPECT_TRUE(model().disable_all_calls.empty());
}

} // namespace
} // namespace mirel::testing
