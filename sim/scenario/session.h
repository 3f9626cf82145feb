// One mod running in the stand-in game under a scenario or a player: the host, the loaded
// copy and the game image, a clock that moves in frames, the keyboard and controller as the
// game sees them, and the game's values by name.
#pragma once

#include "game/image.h"
#include "host/host.h"
#include "host/mod_copy.h"
#include "scenario/script.h"

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace sim::scenario {

inline constexpr std::uint64_t frame_ms = 16;

// Why a step did not go as asked; none when it did.
using Problem = std::optional<std::string>;

struct QueueAnswer {
    bool queued = false;
    std::string status; // "queued", "no such action", ...
    std::string mod;    // the mod that took it, with several
};

// A value read from the game, or why there is none.
struct Reading {
    std::optional<double> value;
    std::string problem;
};

class Session {
  public:
    // The game starts in play: a player and the UI are there. `name` is the mod's; with
    // several mods it names the mod's log, mods/<name>.log.
    Session(Host& host, ModCopy& mod, game::GameImage& game, std::string name = "");
    // Another mod in the same game, before the first frame; the link tables give each its
    // index in the order added and the count of all.
    void add_mod(ModCopy& mod, std::string name);
    const std::vector<std::string>& mod_names() const { return names_; }

    // Host configuration text; only before the first frame.
    void add_config(const std::string& line);
    // Writes a file below the game folder, its folders made first; only before the first
    // frame. A path that would leave the folder is refused.
    Problem write_game_file(const std::string& relative_path, const std::string& text);
    // Connects the copy and runs its early start; the first frame does it when not done.
    void start();
    bool started() const { return started_; }

    // One frame of the game: the keyboard and controller as they are now, one input call.
    void frame();
    // Frames until at least `ms` of game time have passed.
    void run_ms(std::uint64_t ms);
    // Game time since start, in milliseconds.
    std::uint64_t elapsed_ms() const { return elapsed_ms_; }
    // The host's clock, which is the mods' tick clock.
    std::uint64_t host_ms() const;

    void set_key(std::uint8_t vk, bool down) { keys_[vk] = down; }
    bool key_down(std::uint8_t vk) const { return keys_[vk]; }
    void set_pad_buttons(std::uint32_t game_buttons, bool down);
    // Buttons of the stand-in GameInput's gamepad, which the game imports; the gamepad is
    // connected from the first call on.
    void set_game_input_buttons(std::uint32_t buttons, bool down);
    // Its left stick, -1 to 1 each way, up positive.
    void set_game_input_stick(float x, float y);

    // What `mirel_queue_action` answered: of the first mod that queued the action, else of
    // the last one asked.
    QueueAnswer queue(const std::string& action);
    // `mirel_unload` of every mod not yet unloaded, the last added first; each one's status
    // in the order added (0 for one unloaded before).
    std::vector<std::int32_t> unload();
    // A fresh copy of mod `index`, loaded the way the first one was; without one, the session
    // can't restart.
    void set_reload(std::function<ModuleImage(std::size_t index)> reload) {
        reload_ = std::move(reload);
    }
    // Unloads the mods (those not unloaded yet) and starts a fresh copy of each over the same
    // game folder and game; the unload's statuses, or why there are no fresh copies.
    std::variant<std::vector<std::int32_t>, std::string> restart();
    // Fresh copies started so far.
    int restarts() const { return restarts_; }

    // Game changes behind the mod's back.
    void load_save();
    void die();
    void respawn();
    bool has_player();
    // Training: the character's points and the player's rank of the attribute move together.
    Problem train(std::uint32_t attribute, std::int32_t value);
    void add_stat(const AddStat& stat);
    Problem change_world(const WorldChange& change);
    Problem change_scene(const SceneChange& change);

    Reading read(const GameValue& value);
    Problem set(const GameValue& value, double number);

    // The game's values as a table, one "name  value" line each: the whole table, or `only`.
    std::vector<std::string> value_table(const std::vector<GameValue>& only = {});
    const std::vector<std::string>& notifications() { return game_.model().notifications; }
    // The log of the mod named `mod` (the first one when empty), or none for a name that is
    // no mod's: mirel.log with one mod, mods/<name>.log with several.
    std::optional<std::vector<std::string>> log_lines(const std::string& mod = "") const;
    // The lines of a file below the game folder; none if it is not there or the path would
    // leave the folder.
    std::optional<std::vector<std::string>> game_file_lines(const std::string& relative_path) const;
    game::GameModel& model() { return game_.model(); }

  private:
    std::string game_path(const std::string& relative_path) const;
    game::Entity* player();
    game::StatKey app_key(std::uint32_t field) const;
    std::string describe(const GameValue& value, const Reading& r) const;

    Host& host_;
    std::vector<ModCopy*> mods_;
    std::vector<std::string> names_;
    std::vector<bool> unloaded_;
    std::function<ModuleImage(std::size_t)> reload_;
    std::vector<std::unique_ptr<ModCopy>> fresh_;
    int restarts_ = 0;
    game::GameImage& game_;
    // Entities the scenario spawned, by its names for them.
    std::map<std::string, std::pair<game::EntityKind, std::uint64_t>> named_;
    game::GameTableData table_;
    std::string config_;
    bool started_ = false;
    std::uint64_t elapsed_ms_ = 0;
    std::array<bool, 256> keys_{};
    std::uint32_t pad_buttons_ = 0;
    bool pad_used_ = false;
    std::uint32_t game_input_buttons_ = 0;
    float game_input_x_ = 0, game_input_y_ = 0;
    bool game_input_used_ = false;
    // Named stats the scenario added, in order, for the table.
    std::vector<std::pair<std::string, std::string>> stats_;
};

// "rank.32 = 100" and the like, for messages.
std::string compare_text(Compare c);
bool compare(double held, Compare c, double wanted);
std::string number_text(double v);

} // namespace sim::scenario
