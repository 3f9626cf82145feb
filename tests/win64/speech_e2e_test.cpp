// Speech lines on the real DLLs: one mod says lines, the other, elected first, hosts and draws
// them through its speech movie; when the host unloads, the speaking mod takes over within
// the election's second and draws them itself.
#include "e2e_fixture.h"
#include "game/image.h"

namespace e2e {
namespace {

namespace game = sim::game;

using SpeechMods = DllTest;

// Frames 50 ms apart, each mod called once in each (the first moves the clock).
void run_ms(std::initializer_list<sim::ModCopy*> mods, int ms) {
    for (int t = 0; t < ms; t += 50) {
        int step = 50;
        for (sim::ModCopy* copy : mods) {
            copy->frame(step);
            step = 0;
        }
    }
}

bool frame_holds(game::GameImage& image, const std::string& text) {
    auto frame = image.model().movie_store.latest_speech_frame();
    return frame && frame->find(text) != std::string::npos;
}

TEST_P(SpeechMods, AHostDrawsAnotherModsLinesAndTheSpeakerTakesOverAtItsUnload) {
    game::GameImage image;
    std::uint64_t player = image.add_player();
    game::Entity& ped = *image.model().entity_at(player);
    ped.world.position = {0, 10, 0};
    ped.world.head = {0, 10, 1.7f};
    ASSERT_TRUE(image.model().world.speech.camera.look_at({0, 0, 1.7f}, {0, 10, 1.7f}));
    image.model().world.shape_tests.hit = false; // nothing between the camera and the ped
    image.model().movie_store.loading_polls = 0;

    sim::ModCopy speaker(host(), load_fresh_copy(GetParam(), "mirel-speaker"));
    // Later than any heartbeat an earlier test of this process left on the bus.
    host().set_time_ms(3000000);
    std::uint16_t index = 0;
    for (sim::ModCopy* copy : {mod.get(), &speaker}) {
        copy->connect(index++, 2);
        copy->set_game_base(image.base());
        copy->input_call(); // start-up, joining the bus
    }
    run_ms({mod.get(), &speaker}, 1100);
    const char* host_log = "mods\\mirel-durvik.log";
    const char* speaker_log = "mods\\mirel-speaker.log";
    EXPECT_TRUE(contains(log_messages(speaker_log), "speech: another mod draws speech lines"));

    ASSERT_EQ(speaker.queue_action("say_hello"), 0);
    run_ms({mod.get(), &speaker}, 600);
    EXPECT_TRUE(frame_holds(image, "Hello there!"));
    auto hosting = log_messages(host_log);
    EXPECT_TRUE(
        contains(hosting, "speech: movie loaded (this mod draws every mod's speech lines)"));
    EXPECT_TRUE(contains(hosting, "speech: movie ready (set up: Ok("));
    EXPECT_TRUE(contains(hosting, "speech: line from mirel-speaker on ped "));
    EXPECT_FALSE(contains(log_messages(speaker_log), "speech: movie loaded"));

    // The next line waits behind the one being said.
    ASSERT_EQ(speaker.queue_action("say_again"), 0);
    run_ms({mod.get(), &speaker}, 100);
    EXPECT_EQ(mod->unload(), 0);
    int frames_before = image.model().movie_store.speech_frames_taken();
    run_ms({&speaker}, 1100); // the election runs once a second
    auto taken = log_messages(speaker_log);
    EXPECT_TRUE(contains(taken, "speech: this mod draws every mod's speech lines"));
    EXPECT_TRUE(contains(taken, "speech: movie loaded (this mod draws every mod's speech lines)"));
    // The speaker's own movie draws the line still being said, then the one that waited.
    EXPECT_GT(image.model().movie_store.speech_frames_taken(), frames_before);
    EXPECT_TRUE(frame_holds(image, "Hello there!"));
    run_ms({&speaker}, 2500);
    EXPECT_TRUE(frame_holds(image, "How are you today?"));
    EXPECT_EQ(speaker.unload(), 0);
    for (const auto& e : image.model().protocol_errors) ADD_FAILURE() << e;
}

INSTANTIATE_TEST_SUITE_P(Dll, SpeechMods,
                         ::testing::Values(LoadMethod::WindowsLoader, LoadMethod::HandMapped),
                         method_name);

} // namespace
} // namespace e2e
