// The code scan, entity handles and calls into generated game code, in a Windows process:
// the stand-in image in memory from VirtualAlloc, the handlers called with the platform's
// own calling convention.
#include "command/native_call.h"
#include "engine/entity.h"
#include "engine/fixed_build.h"
#include "engine/game_functions.h"
#include "engine/native_table.h"
#include "engine/player.h"
#include "game/found_natives.h"
#include "game/image.h"
#include "host/host.h"
#include "host/mod_copy.h"
#include "rt_fixture.h"
#include "runtime/module_state.h"
#include "sys/link.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace mirel;
namespace game = sim::game;
using sim::game::Native;
using sim::game::native_hash;

using rt_test::host;

// Runs the engine code against a generated game image in this process and checks the effects in
// the image's model. The fixture connects the link, builds a new image and sets the game base to
// it. One test scans for the handlers under both layouts; the other calls them and the fixed
// functions, moving values between module and model in both directions.
class GameImageWin : public ::testing::Test {
  protected:
    void SetUp() override {
        rt_test::connect_link();
        module::recreate_state_for_tests();
        image = std::make_unique<game::GameImage>();
        sim::Host::set_game_base(reinterpret_cast<unsigned char*>(&MIREL_LINK), image->base());
    }
    void TearDown() override {
        // The message is evaluated just when the check fails, so front() is not called on an empty
        // list.
        EXPECT_TRUE(image->model().protocol_errors.empty())
            << image->model().protocol_errors.front();
        // The image is freed with the fixture object, after this method, so the base and table are
        // cleared while it still exists.
        sim::Host::set_game_base(reinterpret_cast<unsigned char*>(&MIREL_LINK), 0);
        MIREL_GAME_TABLE = 0;
        module::recreate_state_for_tests();
        link::record(&MIREL_LINK);
    }

    std::unique_ptr<game::GameImage> image;
};

TEST_F(GameImageWin, ScanFindsEveryHandler) {
    // The order matters: the second pass publishes a game table and nothing in the loop withdraws
    // it, so the pass that relies on image headers has to come first.
    for (bool with_game_table : {false, true}) {
        SCOPED_TRACE(with_game_table ? "game table" : "image headers");
        game::GameTableData data = image->game_table();
        if (with_game_table) {
            MIREL_GAME_TABLE = reinterpret_cast<u64>(&data);
            link::check_game_table(MIREL_GAME_TABLE);
        }
        EXPECT_EQ(engine::choose_scan_layout().source,
                  with_game_table ? engine::ScanLayout::Source::game_table
                                  : engine::ScanLayout::Source::image_headers);
        sim::game::FoundNatives table = sim::game::find_natives();
        // Found entries and natives() share one index, so entry i must hold the handler address of
        // the native at i.
        for (usize i = 0; i < usize(sim::game::native_count); ++i) {
            ASSERT_TRUE(table.entries[i].found) << game::natives()[i].name;
            EXPECT_EQ(table.entries[i].address,
                      image->base() + image->handler_start(sim::game::natives()[i].hash));
        }
    }
}

TEST_F(GameImageWin, NativesAndFixedFunctionsReachTheModel) {
    u64 ped = image->add_player();
    // This is the model's own record. Setting a field here shows whether a getter reaches it;
    // reading one after a call shows whether a setter did.
    game::Entity& player = *image->model().entity_at(ped);
    sim::game::FoundNatives table = sim::game::find_natives();
    Optional<EntityRef> ref = engine::player_ref();
    ASSERT_TRUE(ref.has_value());
    Result<ScriptHandle> entity = engine::script_handle(ref.value());
    ASSERT_TRUE(entity.ok());

    player.rank[29] = 77;
    EXPECT_EQ(command::get_int(table[Native::attribute_rank_get], NativeArgs(entity.value(), 29)),
              77);
    command::call_setter(table[Native::stamina_recharge_set], NativeArgs(entity.value(), 4.0f));
    EXPECT_EQ(player.stamina_recharge, 4.0f);
    player.stamina = 250.0f;
    EXPECT_EQ(command::get_float(table[Native::stamina_get], NativeArgs(entity.value())), 250.0f);

    // The engine functions take all four words, while the model files the stat under the first
    // three.
    const u32 key[4] = {0x29BF0DEE, 0x151FA137, 0xB3634B85, 0xFFFFFFFF};
    image->model().add_float_stat({key[0], key[1], key[2]}, 2.0f);
    EXPECT_TRUE(engine::stat_exists(key));
    // The reference is unwrapped without a check, so the stat has to be in the model before this
    // line.
    engine::stat_write_float(engine::stat_reference(key).value(), 80.0f);
    EXPECT_EQ(engine::stat_read_float(key), 80.0f);

    player.max_health = 300;
    Result<Optional<u32>> max = engine::max_health(ref.value());
    ASSERT_TRUE(max.ok());
    // The result can be an error or hold no value; only a present 300 passes both checks.
    EXPECT_EQ(max.value(), 300u);
    EXPECT_TRUE(engine::set_health(ref.value(), 300).ok());
    EXPECT_EQ(player.health, 300);
    engine::set_ped_config_flag(ped, stamina_ped_flag, true);
    // The literal pins stamina_ped_flag to 540: with another value, a different flag would be set.
    EXPECT_TRUE(player.flags.at(540));

    // Another entity now answers to the same ped value. The old reference must report EntityGone
    // instead of resolving to the newcomer, which is why this step comes last.
    image->replace_entity(game::EntityKind::ped, ped);
    EXPECT_EQ(engine::script_handle(ref.value()).error().kind(), ErrorKind::EntityGone);
}

} // namespace
