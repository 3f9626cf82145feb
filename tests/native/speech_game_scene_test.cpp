// The speech renderer's view of the stand-in game: the camera and UI size as the game gives
// them, a ped found by its script handle with its head, and probes that see a ped through its
// own vehicle but not through a wall, nor miss it for the player's own body.
#include "world_fixture.h"

#include "speech/render/game_scene.h"
#include "speech/render/sight.h"

namespace mirel::testing {
namespace {

using namespace speech;
namespace game = sim::game;

class SpeechGameScene : public WorldTest {
  protected:
    void SetUp() override {
        WorldTest::SetUp();
        start();
        bob = game().add_entity(game::EntityKind::ped);
        model().entity_at(bob)->world.position = {0, 10, 0};
        model().entity_at(bob)->world.head = {0, 10, 1.7f};
        model().world.shape_tests.hit = false; // no walls: nothing in the way
        ASSERT_TRUE(model().world.speech.camera.look_at({0, 0, 1.7f}, {0, 10, 1.7f}));
    }
    u64 handle_of(std::uint64_t address) { return model().entity_at(address)->handle.words[0]; }
    // What the renderer's probe from the camera to Bob's head makes of the hit.
    bool sees_bob() {
        Result<PedPlace> ped = scene.find_ped(handle_of(bob));
        EXPECT_TRUE(ped.ok());
        if (!ped) return false;
        Vec3 target = scene.head_position(ped.value()).value();
        Result<ProbeHit> hit = scene.probe({0, 0, 1.7f}, target);
        EXPECT_TRUE(hit.ok());
        return hit && probe_sees(hit.value(), {target, ped.value().handle, ped.value().vehicle});
    }

    World world;
    GameSpeechScene scene{world};
    std::uint64_t bob = 0;
};

TEST_F(SpeechGameScene, TheCameraAndTheUiSizeAreTheGames) {
    model().world.speech.camera.fov_degrees = 65;
    Result<Camera> camera = scene.camera();
    ASSERT_TRUE(camera.ok());
    EXPECT_FLOAT_EQ(camera.value().position.z, 1.7f);
    EXPECT_FLOAT_EQ(camera.value().forward.y, 1);
    EXPECT_FLOAT_EQ(camera.value().fov_degrees, 65);
    model().movie_store.ui_width = 1280;
    model().movie_store.ui_height = 720;
    float w = 0, h = 0;
    scene.ui_size(w, h);
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 720);
    model().world.speech.ui_size_known = false;
    scene.ui_size(w, h);
    EXPECT_EQ(w, 0); // the renderer then takes 1920 × 1080
}

TEST_F(SpeechGameScene, APedIsFoundByItsHandleWithItsHead) {
    Result<PedPlace> ped = scene.find_ped(handle_of(bob));
    ASSERT_TRUE(ped.ok());
    EXPECT_EQ(ped.value().entity.address, bob);
    EXPECT_EQ(ped.value().handle.words[0], handle_of(bob));
    EXPECT_FALSE(ped.value().vehicle.valid());
    EXPECT_FLOAT_EQ(ped.value().position.y, 10);
    EXPECT_FLOAT_EQ(scene.head_position(ped.value()).value().z, 1.7f);
    EXPECT_FALSE(scene.find_ped(0x7777777).ok());
}

TEST_F(SpeechGameScene, AWallCoversThePedItsOwnVehicleAndThePlayerDoNot) {
    EXPECT_TRUE(sees_bob());
    model().world.shape_tests.walls = {{{-2, 5, 0}, {2, 5.5f, 3}, 0}};
    EXPECT_FALSE(sees_bob());

    // Bob at the wheel of a car whose body is the wall.
    std::uint64_t car = game().add_entity(game::EntityKind::vehicle);
    model().world.shape_tests.walls = {{{-2, 5, 0}, {2, 5.5f, 3}, car}};
    EXPECT_FALSE(sees_bob());
    model().entity_at(bob)->world.vehicle = car;
    EXPECT_TRUE(sees_bob());

    // The player's body right before the camera is not in the way.
    model().entity_at(bob)->world.vehicle = 0;
    model().world.shape_tests.walls = {{{-0.3f, 0.5f, 0}, {0.3f, 1, 2}, player_address()}};
    EXPECT_TRUE(sees_bob());
}

} // namespace
} // namespace mirel::testing
