// durvik's pieces called one by one inside a running module against the stand-in game: a small
// mod with durvik's state and script functions lends its context to each step.
#pragma once

#include "durvik/script_functions.h"
#include "durvik/state.h"
#include "game/image.h"
#include "game/natives.h"
#include "module_fixture.h"
#include "runtime/module_state.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace mirel::testing {

class DurvikContextTest : public ModuleTest {
  public:
    // The step the lending mod's action runs.
    static std::function<void(ModContext&)>& current_step() {
        static std::function<void(ModContext&)> step;
        return step;
    }

  protected:
    static constexpr int no_skip = -1;

    const ModEntry* mod_under_test() const override;
    void SetUp() override {
        ModuleTest::SetUp();
        start();
    }
    void TearDown() override {
        for (const auto& e : image->model().protocol_errors) ADD_FAILURE() << e;
        current_step() = {};
        mod.set_game_base(0);
        ModuleTest::TearDown();
    }

    // A fresh module (and so a fresh search for the script functions) with a fresh state, over
    // a fresh game with a player; `skip` is the index of a script function the game lacks.
    void start(const sim::game::ImageOptions& options = {}, int skip = no_skip);
    void start_without(int skip) {
        sim::game::ImageOptions options;
        options.natives = skip == no_skip;
        start(options, skip);
    }

    // Runs `step` inside a handler of the running mod, on the next frame.
    void in_handler(std::function<void(ModContext&)> step);

    // The game's index of one of durvik's script functions.
    static int game_index(const ScriptFunction& function) {
        for (int i = 0; i < sim::game::native_count; ++i)
            if (sim::game::natives()[i].hash == function.hash) return i;
        ADD_FAILURE() << "the game has no " << function.name.data();
        return no_skip;
    }

    // The mod's lines in the debugger output since the last clear, from "durvik:" on.
    std::vector<std::string> lines() const;
    int count(const std::string& text) const {
        int n = 0;
        for (const auto& line : lines()) n += line.find(text) != std::string::npos;
        return n;
    }

    sim::game::GameModel& model() { return image->model(); }
    sim::game::Entity& ped_state() { return *model().entity_at(ped); }

    std::unique_ptr<sim::game::GameImage> image;
    u64 ped = 0;
    durvik::ModState* state = nullptr;
};

} // namespace mirel::testing
