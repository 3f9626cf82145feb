// Calling the game: the argument slots, the call context, the typed getters and setter,
// and the game functions at fixed addresses.
#include "game_fixture.h"

#include "command/native_call.h"
#include "engine/game_functions.h"
#include "engine/native_table.h"
#include "engine/player.h"
#include "game/found_natives.h"

#include <cstring>
#include <map>
#include <string>

namespace mirel::testing {
namespace {

namespace game = sim::game;
using sim::game::Native;
using sim::game::native_hash;

TEST(NativeArgsTest, ValuesTakeSlotsInCallOrder) {
    NativeArgs args(ScriptHandle{{0x1111, 0x2222}}, -1, 7u, true, 1.5f);
    int word = 0;
    args.add(static_cast<const void*>(&word)).add_address(0xFFFF'0000'0000'0001ull);
    ASSERT_EQ(args.count(), 8u);
    const u64 expected[] = {0x1111,
                            0x2222,
                            0xFFFFFFFF,
                            7,
                            1,
                            0x3FC00000,
                            reinterpret_cast<u64>(&word),
                            0xFFFF000000000001ull};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(args.slots()[i], expected[i]) << i;
    for (usize i = 8; i < NativeArgs::max_slots; ++i) EXPECT_EQ(args.slots()[i], 0u) << i;
}

TEST(NativeArgsDeathTest, The33rdSlotIsFatal) {
    use_host_services();
    NativeArgs args;
    for (int i = 0; i < 32; ++i) args.add(i);
    EXPECT_EQ(args.count(), 32u);
    EXPECT_DEATH(
        {
            host().set_echo_debug_output(true);
            args.add(0);
        },
        "mirel: FATAL: .*too many command arguments");
    // A handle needs two slots: it does not fit in the last one.
    NativeArgs almost;
    for (int i = 0; i < 31; ++i) almost.add(i);
    EXPECT_DEATH(
        {
            host().set_echo_debug_output(true);
            almost.add(ScriptHandle{{1, 2}});
        },
        "too many command arguments");
}

class NativeCallTest : public GameTest {
  protected:
    void SetUp() override {
        GameTest::SetUp();
        attach();
        ped = image->add_player();
        table = sim::game::find_natives();
        Result<ScriptHandle> h = engine::script_handle(engine::player_ref().value());
        ASSERT_TRUE(h.ok());
        entity = h.value();
    }
    void TearDown() override {
        EXPECT_TRUE(image->model().protocol_errors.empty())
            << image->model().protocol_errors.front();
        GameTest::TearDown();
    }
    game::Entity& player() { return *image->model().entity_at(ped); }
    const NativeEntry& operator[](Native n) const { return table[n]; }

    sim::game::FoundNatives table;
    u64 ped = 0;
    ScriptHandle entity;
};

TEST_F(NativeCallTest, GettersReadTheLowFourBytes) {
    player().rank[32] = -3;
    EXPECT_EQ(command::get_int(table[Native::attribute_rank_get], NativeArgs(entity, 32)), -3);
    image->model().player_index = 0xFFFFFFFE;
    image->model().character_of_player[0xFFFFFFFE] = 0xD058819F;
    EXPECT_EQ(command::get_uint(table[Native::player_index], NativeArgs()), 0xFFFFFFFEu);
    player().stamina = 250.0f;
    EXPECT_EQ(command::get_float(table[Native::stamina_get], NativeArgs(entity)), 250.0f);
    player().meters[1].active = true;
    EXPECT_EQ(command::get_bool(table[Native::ability_active], NativeArgs(entity, 1)), true);
}

TEST_F(NativeCallTest, AGetterWhoseHandlerWritesNothingReturnsZero) {
    player().rank[5] = 9;
    player().stamina = 40.0f;
    image->model().silent["attribute_rank_get"] = true;
    image->model().silent["stamina_get"] = true;
    EXPECT_EQ(command::get_int(table[Native::attribute_rank_get], NativeArgs(entity, 5)), 0);
    EXPECT_EQ(command::get_float(table[Native::stamina_get], NativeArgs(entity)), 0.0f);
    EXPECT_EQ(image->model().calls("attribute_rank_get"), 1);
}

TEST_F(NativeCallTest, AnAbsentNativeIsNotCalled) {
    NativeEntry absent;
    EXPECT_FALSE(command::get_int(absent, NativeArgs(entity, 5)).has_value());
    EXPECT_FALSE(command::get_float(absent, NativeArgs(entity)).has_value());
    command::call_setter(absent, NativeArgs(entity, 1.0f));
    EXPECT_EQ(image->model().protocol_errors.size(), 0u);
}

TEST_F(NativeCallTest, TheCallersArgumentsSurviveTheCall) {
    // A handler may use its slots as scratch space.
    auto scribble = [](void* context) SIM_MSABI {
        std::uint64_t* slots = *static_cast<std::uint64_t**>(context);
        slots[0] = 0xDEAD;
    };
    u32 start = image->add_handler(0x1234, +scribble);
    NativeArgs args(5, 6);
    command::call_native(image->base() + start, args, false);
    EXPECT_EQ(args.slots()[0], 5u);
}

TEST_F(NativeCallTest, EveryNativeActsOnTheGame) {
    game::GameModel& m = image->model();
    const u32 record = m.player_record();
    ASSERT_NE(record, 0u);

    command::call_setter(table[Native::attribute_set], NativeArgs(entity, 14, 61));
    EXPECT_EQ(player().rank[14], 61);
    EXPECT_EQ(command::get_int(table[Native::attribute_rank_get], NativeArgs(entity, 14)), 61);

    Optional<u32> index = command::get_uint(table[Native::player_index], NativeArgs());
    Optional<u32> character =
        command::get_uint(table[Native::player_character], NativeArgs(index.value()));
    EXPECT_EQ(character, 0xD058819Fu);
    EXPECT_EQ(command::get_uint(table[Native::character_record], NativeArgs(character.value())),
              record);

    command::call_setter(table[Native::character_points_set], NativeArgs(record, 29, 100));
    EXPECT_EQ(command::get_int(table[Native::character_points_get], NativeArgs(record, 29)), 100);
    EXPECT_EQ(player().rank[29], 100); // the ranks follow the record's points

    command::call_setter(table[Native::ability_unlock], NativeArgs(entity, 1, 0));
    for (int level : {0, 1, 2})
        command::call_setter(table[Native::ability_level], NativeArgs(entity, 1, level));
    command::call_setter(table[Native::ability_fill], NativeArgs(entity, 1, 100.0f, 1, 1));
    EXPECT_TRUE(player().meters[1].unlocked);
    EXPECT_EQ(player().meters[1].level, 2);
    EXPECT_EQ(command::get_float(table[Native::ability_meter], NativeArgs(entity, 1)), 1.0f);
    EXPECT_EQ(command::get_float(table[Native::ability_meter], NativeArgs(entity, 0)), 0.0f);
    EXPECT_EQ(command::get_int(table[Native::ability_active], NativeArgs(entity, 0)), 0);

    command::call_setter(table[Native::stamina_set], NativeArgs(entity, 100.0f));
    command::call_setter(table[Native::stamina_drain_set], NativeArgs(entity, 0.25f));
    command::call_setter(table[Native::stamina_recharge_set], NativeArgs(entity, 4.0f));
    command::call_setter(table[Native::lung_capacity_set], NativeArgs(entity, 1000.0f));
    EXPECT_EQ(command::get_float(table[Native::stamina_get], NativeArgs(entity)), 100.0f);
    EXPECT_EQ(player().stamina_drain, 0.25f);
    EXPECT_EQ(player().stamina_recharge, 4.0f);
    EXPECT_EQ(player().lung_capacity, 1000.0f);
}

TEST_F(NativeCallTest, StatsAtFixedAddresses) {
    // The key record the mod hands over: base, field, scope, then 0xFFFFFFFF.
    const u32 int_key[4] = {0x29BF0DEE, 0xBA36579A, 0xB3634B85, 0xFFFFFFFF};
    const u32 float_key[4] = {0x1234, 0, 0x5678, 0xFFFFFFFF};
    const u32 missing_key[4] = {0x29BF0DEE, 0x151FA137, 0xB3634B85, 0xFFFFFFFF};
    game::GameModel& m = image->model();
    m.add_int_stat({int_key[0], int_key[1], int_key[2]}, 3);
    m.add_float_stat({float_key[0], float_key[1], float_key[2]}, 42.5f);

    EXPECT_TRUE(engine::stat_exists(int_key));
    EXPECT_TRUE(engine::stat_exists(float_key));
    EXPECT_FALSE(engine::stat_exists(missing_key));
    EXPECT_EQ(engine::stat_read_int(int_key), 3);
    EXPECT_EQ(engine::stat_read_float(float_key), 42.5f);
    // A read of the other type, or of a missing stat, gives no value.
    EXPECT_FALSE(engine::stat_read_float(int_key).has_value());
    EXPECT_FALSE(engine::stat_read_int(float_key).has_value());
    EXPECT_FALSE(engine::stat_read_int(missing_key).has_value());

    Optional<StatReference> ref = engine::stat_reference(int_key);
    ASSERT_TRUE(ref.has_value());
    EXPECT_EQ(engine::stat_write_int(ref.value(), 4), true);
    EXPECT_EQ(engine::stat_read_int(int_key), 4);
    // The game's answer is its low byte only.
    m.stat({int_key[0], int_key[1], int_key[2]})->refuse_writes = true;
    EXPECT_EQ(engine::stat_write_int(ref.value(), 1), false);
    EXPECT_EQ(engine::stat_read_int(int_key), 4);

    engine::stat_write_float(engine::stat_reference(float_key).value(), 80.0f);
    EXPECT_EQ(engine::stat_read_float(float_key), 80.0f);
    // A missing stat resolves to an empty reference that writes nothing.
    EXPECT_EQ(engine::stat_write_int(engine::stat_reference(missing_key).value(), 1), false);
}

TEST_F(NativeCallTest, HealthShootingAndThePedFlag) {
    EntityRef ref = engine::player_ref().value();
    player().max_health = 328;
    Result<Optional<u32>> max = engine::max_health(ref);
    ASSERT_TRUE(max.ok());
    EXPECT_EQ(max.value(), 328u);
    EXPECT_TRUE(engine::set_health(ref, 328).ok());
    EXPECT_EQ(player().health, 328);

    engine::set_shooting_ability(entity, 100);
    EXPECT_EQ(player().shooting, 100);

    engine::set_ped_config_flag(ped, stamina_ped_flag, true);
    EXPECT_TRUE(player().flags.at(540));
    engine::set_ped_config_flag(ped, stamina_ped_flag, false);
    EXPECT_FALSE(player().flags.at(540));
}

TEST_F(NativeCallTest, HealthChecksItsArgumentFirstThenTheEntity) {
    EntityRef ref = engine::player_ref().value();
    image->replace_entity(game::EntityKind::ped, ped);
    EXPECT_EQ(engine::set_health(ref, -1).error(),
              Error::invalid_argument("health can't be negative"));
    EXPECT_EQ(engine::set_health(ref, 10).error().kind(), ErrorKind::EntityGone);
    EXPECT_EQ(engine::max_health(ref).error().kind(), ErrorKind::EntityGone);
    EXPECT_EQ(image->model().calls("set_health") + image->model().calls("max_health"), 0);
}

TEST_F(NativeCallTest, AnotherBuildCallsNothingAtFixedAddresses) {
    const u32 key[4] = {1, 2, 3, 0xFFFFFFFF};
    image->model().add_int_stat({1, 2, 3}, 7);
    EntityRef ref = engine::player_ref().value();
    std::map<std::string, int> before;
    for (const auto& f : game::fixed_functions()) before[f.name] = image->model().calls(f.name);
    sim::Host::set_build_stamp(link_bytes(), 0);

    EXPECT_EQ(engine::player_ped(), 0u);
    EXPECT_FALSE(engine::stat_exists(key));
    EXPECT_FALSE(engine::stat_read_int(key).has_value());
    EXPECT_FALSE(engine::stat_read_float(key).has_value());
    EXPECT_FALSE(engine::stat_reference(key).has_value());
    EXPECT_FALSE(engine::stat_write_int(StatReference{}, 1).has_value());
    engine::stat_write_float(StatReference{}, 1.0f);
    engine::set_shooting_ability(entity, 50);
    engine::set_ped_config_flag(ped, stamina_ped_flag, true);
    EXPECT_EQ(engine::set_health(ref, 5).error().kind(), ErrorKind::EntityGone);
    for (const auto& f : game::fixed_functions())
        EXPECT_EQ(image->model().calls(f.name), before[f.name]) << f.name;
    EXPECT_EQ(player().shooting, 0);

    // Natives found by hash do not depend on the build.
    sim::game::FoundNatives fresh = sim::game::find_natives();
    player().stamina = 55.0f;
    EXPECT_EQ(command::get_float(fresh[Native::stamina_get], NativeArgs(entity)), 55.0f);

    EXPECT_EQ(debug_lines_containing("game: build 0x00000000 is not the measured build 0x6af783d4"),
              1);
}

} // namespace
} // namespace mirel::testing
