// durvik's background work against the stand-in game on a controlled tick count: the
// put-back from a load to its give-up, the lock, Max All, and the focus and stamina upkeep
// with what gives the game its own values back.
#include "durvik_context_fixture.h"

#include "durvik/applying.h"
#include "durvik/upkeep.h"
#include "engine/game_functions.h"

#include <cstring>

#include <string>
#include <vector>

namespace mirel::testing {
namespace {

namespace game = sim::game;
using durvik::Attribute;

class FitnessApplyingTest : public DurvikContextTest {
  protected:
    game::Entity& ped_state() { return *model().entity_at(player_ped()); }
    u64 player_ped() {
        u64 p = 0;
        std::memcpy(&p, image->at(game::layout::player_pointer), 8);
        return p;
    }
    void ticks(int n) {
        in_handler([&](ModContext& ctx) {
            for (int i = 0; i < n; ++i) durvik::mod_tick(*state, ctx);
        });
    }
    void max_all() {
        in_handler([&](ModContext& ctx) { durvik::max_all(*state, ctx); });
    }
};

TEST_F(FitnessApplyingTest, APutBackRunsFromTheLoadUntilTheGameHoldsTheValue) {
    state->chosen = durvik::bit(Attribute::strength);
    state->sliders[u8(Attribute::strength)] = 80;
    ticks(1);
    // The load line, then the first pass writes the value at once.
    EXPECT_EQ(count("durvik: save loaded: putting your values back (stats 0x001)"), 1);
    EXPECT_EQ(ped_state().rank[32], 80);
    EXPECT_EQ(ped_state().rank[2], 20);
    EXPECT_EQ(state->pending, durvik::bit(Attribute::strength));
    // The next pass, 15 ticks later, finds it held.
    ticks(14);
    EXPECT_EQ(count("held by the game"), 0);
    ticks(1);
    EXPECT_EQ(count("durvik: Strength (melee) 80% held by the game (try 2)"), 1);
    EXPECT_EQ(state->pending, 0);
    // The same handle is no new load.
    ticks(30);
    EXPECT_EQ(count("putting your values back"), 1);
}

TEST_F(FitnessApplyingTest, AValueTheGameRefusesIsGivenUpAfter200PassesAndTriedAfterALoad) {
    model().refuse_attribute_writes = true;
    state->chosen = durvik::bit(Attribute::strength);
    ticks(1 + 15 * 198);
    EXPECT_EQ(state->tries, 199);
    EXPECT_EQ(count("giving up"), 0);
    ticks(14);
    EXPECT_EQ(count("giving up"), 0);
    ticks(1);
    EXPECT_EQ(count("durvik: the game still refuses stats 0x001 after 200 tries; giving up until "
                    "the next load or pick"),
              1);
    EXPECT_EQ(state->pending, 0);
    ticks(100);
    EXPECT_EQ(count("giving up"), 1);

    // A loaded save starts again from try 1.
    image->load_save();
    ticks(1);
    EXPECT_EQ(count("putting your values back (stats 0x001)"), 2);
    EXPECT_EQ(state->tries, 1);
    EXPECT_EQ(state->pending, durvik::bit(Attribute::strength));
}

TEST_F(FitnessApplyingTest, ThePutBackLeavesTheWeightToTheGameUnlessThePlayerChoseOne) {
    state->chosen = durvik::all_attributes;
    ticks(1);
    EXPECT_EQ(count("(stats 0x3FF)"), 1);
    EXPECT_EQ(ped_state().rank[14], 0);
    state->weight_set = true;
    image->load_save();
    ticks(1);
    EXPECT_EQ(count("(stats 0x7FF)"), 1);
    EXPECT_EQ(ped_state().rank[14], 50);
    // Nothing chosen: a load logs nothing.
    state->chosen = 0;
    image->load_save();
    ticks(1);
    EXPECT_EQ(count("putting your values back"), 2);
}

TEST_F(FitnessApplyingTest, TheLockPutsBackWhatTheGameChangedAndLeavesTheRest) {
    state->lock = true;
    ticks(1); // the first lock tick applies at once
    ASSERT_EQ(ped_state().rank[29], 100);
    host().clear_debug_output();
    const int writes = model().calls("character_points_set");
    // Training moves the muscle within the 3 s.
    model().points[model().player_record()][29] = 40;
    ped_state().rank[29] = 40;
    ticks(14);
    EXPECT_EQ(ped_state().rank[29], 40);
    ticks(1);
    EXPECT_EQ(ped_state().rank[29], 100);
    EXPECT_EQ(count("durvik: lock: Body: Muscle attr #29 -> 100 (now Some(100))"), 1);
    // Only the changed value was written again.
    EXPECT_EQ(model().calls("character_points_set"), writes + 1);
    // The effects run on every lock pass: the lung capacity is set again.
    ped_state().lung_capacity = 30.0f;
    ticks(15);
    EXPECT_EQ(ped_state().lung_capacity, 1000.0f);
    EXPECT_EQ(model().calls("character_points_set"), writes + 1);
}

TEST_F(FitnessApplyingTest, TheLockCounterWrapsWithASixteenTickGap) {
    state->lock = true;
    state->lock_ticks = 239;
    auto applied_after = [&](int n) {
        ped_state().lung_capacity = 30.0f;
        ticks(n);
        return ped_state().lung_capacity == 1000.0f;
    };
    EXPECT_FALSE(applied_after(1));  // 240
    EXPECT_TRUE(applied_after(1));   // 241
    EXPECT_FALSE(applied_after(15)); // 242 .. 255, 0
    EXPECT_TRUE(applied_after(1));   // 1
    EXPECT_EQ(state->lock_ticks, 1);
}

TEST_F(FitnessApplyingTest, NoPlayerNoTick) {
    image->set_player(0);
    state->chosen = durvik::all_attributes;
    state->lock = state->infinite_focus = state->infinite_stamina = true;
    const int before = model().calls("ability_fill") + model().calls("stamina_set") +
                       model().calls("character_points_set");
    ticks(20);
    EXPECT_EQ(model().calls("ability_fill") + model().calls("stamina_set") +
                  model().calls("character_points_set"),
              before);
    EXPECT_FALSE(state->last_player.has_value());
    EXPECT_TRUE(lines().empty());
}

TEST_F(FitnessApplyingTest, MaxAllSetsEverySliderButTheWeightAndListsTheActiveAttributes) {
    // A record number above 2^31 shows signed, the character identity unsigned.
    model().record_of_character[0xD058819F] = 0xFFFFFFFE;
    image->model().entity_at(ped)->character_record = 0xFFFFFFFE;
    state->sliders[u8(Attribute::weight)] = 30;
    state->sliders[u8(Attribute::lung)] = 0;
    max_all();
    EXPECT_EQ(state->slider(Attribute::lung), 100);
    EXPECT_EQ(state->slider(Attribute::weight), 30);
    EXPECT_EQ(state->chosen, 0x7FF);
    EXPECT_EQ(state->pending, 0x3FF);
    EXPECT_EQ(ped_state().rank[14], 0); // the weight is the game's
    EXPECT_EQ(ped_state().lung_capacity, 1000.0f);
    EXPECT_TRUE(ped_state().meters[1].unlocked);
    const std::string line = "durvik: max_all complete (char=Some((3495461279, -2))) active "
                             "attributes: [#0:r25/p25, #1:r10/p10, #2:r25/p25, #3:r100/p100, ";
    ASSERT_EQ(count("max_all complete"), 1);
    for (const auto& l : lines())
        if (l.find("max_all complete") != std::string::npos) {
            EXPECT_EQ(l.substr(0, line.size()), line);
            EXPECT_EQ(l.find("#14:"), std::string::npos) << l;
            EXPECT_NE(l.find("#35:r100/p100]"), std::string::npos) << l;
        }
    EXPECT_EQ(count("durvik: phone_fitness snapshot"), 1);

    // With a weight chosen, Max All writes it, with the value the player chose.
    state->weight_set = true;
    max_all();
    EXPECT_EQ(ped_state().rank[14], 30);
    EXPECT_EQ(state->pending, 0x7FF);
}

TEST_F(FitnessApplyingTest, MaxAllWithoutAChainUsesNoPointsAndWithoutAPlayerWritesOnlyTheApp) {
    // A game without the player's index has no chain.
    start_without(game_index(durvik::script::player_index));
    model().add_int_stat(
        {durvik::fitness_app_base, durvik::app_field::cardio, durvik::other_fitness_scope}, 1);
    max_all();
    EXPECT_EQ(count("durvik: max_all complete (char=None) active attributes: [#0:r25/p0, "), 1);
    image->set_player(0);
    model().set_int_stat(
        {durvik::fitness_app_base, durvik::app_field::cardio, durvik::other_fitness_scope}, 1);
    host().clear_debug_output();
    max_all();
    EXPECT_EQ(model()
                  .stat({durvik::fitness_app_base, durvik::app_field::cardio,
                         durvik::other_fitness_scope})
                  ->int_value,
              4);
    EXPECT_EQ(count("max_all complete"), 0);
}

TEST_F(FitnessApplyingTest, InfiniteStaminaKeepsAtLeastAFullStaminaAndUnloadGivesTheGameItsOwn) {
    state->infinite_stamina = true;
    const std::pair<float, float> cases[] = {{250.0f, 250.0f}, {40.0f, 100.0f}, {100.0f, 100.0f}};
    for (auto [before, after] : cases) {
        ped_state().stamina = before;
        ticks(1);
        EXPECT_EQ(ped_state().stamina, after) << before;
        EXPECT_EQ(ped_state().stamina_drain, 0.0f);
        EXPECT_EQ(ped_state().stamina_recharge, 10.0f);
        EXPECT_TRUE(ped_state().flags[stamina_ped_flag]);
    }
    // Cardio leaves the multipliers to the upkeep while it is on.
    in_handler([&](ModContext& ctx) { durvik::apply(*state, ctx, Attribute::cardio, true); });
    EXPECT_EQ(ped_state().stamina_drain, 0.0f);

    ped_state().lung_capacity = 1000.0f;
    in_handler([&](ModContext& ctx) { durvik::restore_at_unload(ctx); });
    EXPECT_FALSE(ped_state().flags[stamina_ped_flag]);
    EXPECT_EQ(ped_state().stamina_drain, 1.0f);
    EXPECT_EQ(ped_state().stamina_recharge, 1.0f);
    EXPECT_EQ(ped_state().lung_capacity, 30.0f);
}

TEST_F(FitnessApplyingTest, InfiniteFocusFillsBothMetersEveryTick) {
    state->infinite_focus = true;
    ticks(3);
    EXPECT_EQ(ped_state().meters[0].fills, 3);
    EXPECT_EQ(ped_state().meters[1].fills, 3);
    EXPECT_EQ(ped_state().meters[0].fill, 1.0f);
}

} // namespace
} // namespace mirel::testing
