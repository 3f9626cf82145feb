// A test mod with one scripted menu on F10 (or another key), the keyboard and an XInput pad
// the tests press, and the menu log lines in the order written.
#pragma once

#include "action_test_mod.h"
#include "fake_xinput.h"
#include "test_menu.h"

#include "game/image.h"
#include "menu/menus.h"
#include "runtime/module_state.h"
#include "runtime/runtime.h"

namespace mirel::testing {

inline constexpr std::uint8_t vk_f10 = 0x79, vk_enter = 0x0D, vk_escape = 0x1B, vk_down = 0x28,
                              vk_up = 0x26, vk_backspace = 0x08, vk_m = 'M', vk_shift = 0xA0;

class MenuTest : public ActionTest {
  protected:
    void SetUp() override {
        ActionTest::SetUp();
        windows.process().add("xinput1_4.dll", xinput.base());
        // Plugged in from the start: a slot found empty is asked again only a second later.
        xinput.connect(0, {});
        // A menu stays open only where its movie can be shown.
        attach_game();
    }
    // A fresh stand-in game, with its movie store.
    void attach_game() {
        game = std::make_unique<sim::game::GameImage>();
        mod.set_game_base(game->base());
    }
    void TearDown() override {
        ActionTest::TearDown();
        mod.set_game_base(0);
    }

    // The model's lines since the last call; the movie's own lines are its tests' business.
    std::vector<std::string> new_log_lines() {
        std::vector<std::string> lines;
        for (std::string& line : ActionTest::new_log_lines())
            if (!is_movie_line(line)) lines.push_back(std::move(line));
        return lines;
    }
    static bool is_movie_line(const std::string& line) {
        return line == "menu: movie loaded" || line == "menu: on screen" || line == "menu: shown" ||
               line.rfind("menu: page \"", 0) == 0;
    }

    // Starts the mod with the scripted menu; `more` adds to the set-up.
    void start(std::function<void(ModDefinition&)> more = {}) {
        MenuScript* s = &script;
        set_up_with([s, more](ModDefinition& def) {
            EXPECT_TRUE(def.add_menu(scripted_menu(*s)));
            if (more) more(def);
        });
        mod.input_call();
        new_log_lines();
    }
    // One tick with `keys` down, then one with every key up.
    void tap(std::initializer_list<std::uint8_t> keys, std::uint64_t ms = 100) {
        frame_with_keys(keys, ms);
        frame_with_keys({}, ms);
    }
    void open_menu() {
        tap({vk_f10});
        ASSERT_TRUE(menus().any_open());
        new_log_lines();
        script.calls.clear();
    }
    // One tick with the pad's buttons and left stick as given.
    void pad_frame(std::uint16_t buttons, std::uint64_t ms, std::int16_t x = 0,
                   std::int16_t y = 0) {
        xinput.connect(0, {.buttons = buttons, .thumb_x = x, .thumb_y = y});
        mod.frame(ms);
    }
    menu::Menus& menus() { return module_state().entry.runtime_for_tests()->menus(); }
    std::string view_title() {
        menu::MenuView view;
        if (!menus().at(0).view(view)) return "(closed)";
        return std::string(view.title.view().data(), view.title.view().size());
    }

    FakeXInput xinput;
    MenuScript script;
    std::unique_ptr<sim::game::GameImage> game;
};

} // namespace mirel::testing
