// A mod that runs one world operation per queued action against the stand-in game, and
// what the tests read back: the operation's outcome, the game's state and new log lines.
#pragma once

#include "game/image.h"
#include "mirel/world.h"
#include "module_fixture.h"

#include <functional>
#include <string>
#include <vector>

namespace mirel::testing {

// "ok" or the English text of the error.
std::string outcome(const Status& status);

class WorldTest : public ModuleTest {
  protected:
    const ModEntry* mod_under_test() const override;
    void SetUp() override;
    void TearDown() override;

    // The image the module sees; tests that need another one call `use_image` first.
    void use_image(const sim::game::ImageOptions& options);
    sim::game::GameImage& game() { return *image_; }
    sim::game::GameModel& model() { return image_->model(); }

    // Starts the mod (a player exists from the start) and runs a first frame.
    void start();
    // Runs `operation` in an action handler on the next frame and returns "ok" or the text
    // of its error. With `action_returns_status` the handler returns that status to the
    // action runner (and the operation is kept for its retries), else success.
    std::string run(std::function<Status(WorldOps&)> operation);
    // Frames of 50 ms until `ms` have passed.
    void run_ms(int ms);

    std::uint64_t player_address() const { return player_; }
    sim::game::Entity& player() { return *model().entity_at(player_); }
    EntityRef ref(std::uint64_t address, EntityKind kind) const;
    EntityRef player_ref() const { return ref(player_, EntityKind::Ped); }
    // Log lines written since the last call.
    std::vector<std::string> new_lines();
    int logged(const std::string& text) const;

    bool action_returns_status = false;

  private:
    std::unique_ptr<sim::game::GameImage> image_;
    std::uint64_t player_ = 0;
    std::size_t seen_lines_ = 0;
};

} // namespace mirel::testing
