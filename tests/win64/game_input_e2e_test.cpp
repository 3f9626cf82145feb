// GameInput on the real DLL: the stand-in game imports the stand-in gameinput.dll's
// GameInputCreate by ordinal 1, and a button on its gamepad moves the menu while no key is
// down, never while one is; every reading and at unload the object are given back.
#include "e2e_fixture.h"
#include "game/image.h"
#include "windows/game_input_pads.h"

#include <windows.h>

namespace e2e {
namespace {

namespace gi = sim::game_input;

constexpr std::uint8_t vk_f10 = 0x79, vk_f5 = 0x74, vk_escape = 0x1B;

// The stand-in, loaded once for the whole test program and never unloaded: a copy of the
// module keeps the object it made until its unload.
struct StandInGameInput {
    void* create = nullptr; // ordinal 1
    void* create_by_name = nullptr;
    void (*set_creating)(std::uint32_t how) = nullptr;
    void (*set_gamepad)(const gi::Gamepad* pad) = nullptr;
    void (*counts)(gi::Counts* out) = nullptr;
    void (*reset)() = nullptr;
    bool loaded = false;
};

template <typename F>
void take(HMODULE module, const char* name, F& out) {
    out = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

const StandInGameInput& stand_in() {
    static StandInGameInput instance = [] {
        StandInGameInput out;
        HMODULE module = LoadLibraryA((test_program_dir() + "gameinput.dll").c_str());
        if (!module) return out;
        out.create = reinterpret_cast<void*>(GetProcAddress(module, MAKEINTRESOURCEA(1)));
        out.create_by_name = reinterpret_cast<void*>(GetProcAddress(module, "GameInputCreate"));
        take(module, "stand_in_set_creating", out.set_creating);
        take(module, "stand_in_set_gamepad", out.set_gamepad);
        take(module, "stand_in_counts", out.counts);
        take(module, "stand_in_reset", out.reset);
        out.loaded = out.create && out.set_creating && out.set_gamepad && out.counts && out.reset;
        return out;
    }();
    return instance;
}

gi::Counts counts() {
    gi::Counts out = {};
    stand_in().counts(&out);
    return out;
}

class GameInputPads : public DllTest {
  protected:
    void SetUp() override {
        DllTest::SetUp();
        ASSERT_TRUE(stand_in().loaded) << "the stand-in gameinput.dll did not load";
        stand_in().reset();
        before = counts();
        menus = std::make_unique<sim::ModCopy>(host(), load_fresh_copy(GetParam(), "mirel-menus"));
        menus->connect();
        menus->set_game_base(game.base());
        host().set_time_ms(10000);
    }
    void TearDown() override {
        if (!menus) return;
        EXPECT_EQ(menus->unload(), 0);
        gi::Counts after = counts();
        EXPECT_EQ(after.live_objects, before.live_objects);
        EXPECT_EQ(after.live_readings, before.live_readings);
        EXPECT_EQ(after.wrong_calls, 0u);
    }
    void set_buttons(std::uint32_t buttons) {
        gi::Gamepad pad = {};
        pad.buttons = buttons;
        stand_in().set_gamepad(&pad);
    }
    void tap(std::uint8_t vk) {
        game.set_game_key(vk, true);
        menus->frame(100);
        game.set_game_key(vk, false);
        menus->frame(100);
    }
    // The gamepad's `buttons` pressed for a tick and let go, with `key` held meanwhile.
    void pad_tap(std::uint32_t buttons, std::uint8_t key = 0) {
        if (key) game.set_game_key(key, true);
        set_buttons(buttons);
        menus->frame(100);
        set_buttons(0);
        menus->frame(100);
        if (key) game.set_game_key(key, false);
        menus->frame(100);
    }
    std::vector<std::string> lines_from(const std::string& start) const {
        std::vector<std::string> out;
        bool on = false;
        for (const auto& line : log_messages()) {
            on = on || line.rfind(start, 0) == 0;
            if (on && line.rfind("menus: ", 0) == 0) out.push_back(line);
        }
        return out;
    }

    sim::game::GameImage game;
    std::unique_ptr<sim::ModCopy> menus;
    gi::Counts before = {};
};

TEST_P(GameInputPads, TheGamesImportGivesAPadThatMovesTheMenuWhileNoKeyIsDown) {
    EXPECT_EQ(stand_in().create, stand_in().create_by_name);
    game.bind_game_input(stand_in().create);
    set_buttons(0);
    menus->input_call(); // start-up
    tap(vk_f10);
    EXPECT_TRUE(contains(log_messages(), "menu opened; pad sources: xinput/bus none, gameinput "
                                         "0x0000, game pad none, keyboard busy"));
    pad_tap(gi::button::a, vk_f5);
    EXPECT_EQ(lines_from("menu opened"), std::vector<std::string>{});
    pad_tap(gi::button::a);
    EXPECT_EQ(lines_from("menu opened"), std::vector<std::string>{"menus: activated 0 on 3"});
    tap(vk_escape);
    gi::Counts now = counts();
    EXPECT_EQ(now.creates, 1u);
    EXPECT_GT(now.readings_asked, 8u);
    EXPECT_EQ(now.live_readings, before.live_readings);
    EXPECT_EQ(now.live_objects, before.live_objects + 1);
}

// Without the game's import the module takes GameInputCreate from the loaded GameInput.dll;
// an object of another generation counts as a failed create and is given back.
TEST_P(GameInputPads, WithoutTheImportTheLoadedGameInputDllAndItsStatuses) {
    const struct {
        gi::Creating creating;
        bool connected;
        const char* shown;
    } cases[] = {
        {gi::Creating::works, true, "0x0020"},
        {gi::Creating::works, false, "no reading"},
        {gi::Creating::refuses_interface, true, "create failed"},
    };
    bool first = true;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        if (!first) {
            EXPECT_EQ(menus->unload(), 0);
            menus =
                std::make_unique<sim::ModCopy>(host(), load_fresh_copy(GetParam(), "mirel-menus"));
            menus->connect();
            menus->set_game_base(game.base());
        }
        first = false;
        stand_in().reset();
        stand_in().set_creating(std::uint32_t(c.creating));
        if (c.connected) set_buttons(gi::button::view);
        menus->input_call();
        tap(vk_f10);
        EXPECT_TRUE(contains(log_messages(), std::string("menu opened; pad sources: xinput/bus "
                                                         "none, gameinput ") +
                                                 c.shown + ", game pad none, keyboard busy"));
        EXPECT_EQ(counts().creates, 1u);
        tap(vk_escape);
    }
}

INSTANTIATE_TEST_SUITE_P(Dll, GameInputPads,
                         ::testing::Values(LoadMethod::WindowsLoader, LoadMethod::HandMapped),
                         method_name);

} // namespace
} // namespace e2e
