// A scenario: a small line-based script that drives a mod in the stand-in game. One command a
// line; `#` starts a comment outside quotes; texts in double quotes take \" \\ \n and \t.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace sim::scenario {

// A value of the game a scenario can read, set and compare.
struct GameValue {
    enum class Kind {
        rank,             // the player's rank of a character attribute: rank.32
        points,           // the player character's points of an attribute: points.32
        app,              // a fitness app field of the character being played: app.muscle
        stat,             // a named stat: stat.STAMINA or stat.STAMINA/SP0
        stamina,          // the player's stamina
        stamina_drain,    // its drain multiplier
        stamina_recharge, // its recharge multiplier
        health,
        max_health,
        lung,     // lung capacity in seconds
        shooting, // shooting ability
        meter,    // an ability meter's fill in percent: meter.0
        meter_level,
        meter_unlocked,
        flag,          // a ped flag of the player, 1 or 0: flag.540
        wanted,        // the player's wanted level
        interior,      // the interior the player is in, 0 outside
        in_vehicle,    // 1 or 0
        seat,          // the player's seat, -1 the driver's
        weapon,        // the hash of the weapon in hand (bare hands have one too)
        armed,         // 1 or 0
        position,      // the player's position: position.x
        waypoint,      // whether the map has a waypoint, 1 or 0
        waypoint_at,   // its place: waypoint.x
        language,      // the id of the game's current language
        settings_busy, // the game's settings are busy, 1 or 0
        entities,      // live entities of a kind: entities.vehicle
        paused,        // the game is paused, 1 or 0
        cutscene,      // a cutscene plays, 1 or 0
        ui_size,       // the game's UI size: ui.width, ui.height
        subtitles,     // the game's subtitle display: subtitles.showing, .shown, .removed
    };
    Kind kind = Kind::rank;
    std::uint32_t index = 0; // attribute, meter, flag, axis, entity kind or app field
    std::string name;        // stat base name
    std::string scope;       // stat scope name ("" for none)
    std::string text;        // as written
};

enum class Compare { equal, not_equal, less, less_equal, greater, greater_equal };

struct Config {
    std::string text;
};
// A file of the game folder written before the game starts (a mod's settings or store).
struct WriteFile {
    std::string path; // relative, '/' or '\\' between parts
    std::string text;
};
struct Frames {
    int count = 1;
};
struct Wait {
    std::uint64_t ms = 0;
};
// Keys go down and stay down (press), come up (release), or go down for one frame and stay
// up for 64 ms (tap, one combination after another; `type` taps one key per character).
struct Key {
    enum class How { press, release, tap } how = How::tap;
    std::vector<std::vector<std::uint8_t>> combinations; // virtual keys, modifiers first
};
struct Pad {
    Key::How how = Key::How::tap;
    std::uint32_t buttons = 0; // the game's button word, or GameInput's buttons
    bool game_input = false;   // on the stand-in GameInput's gamepad, not the game's record
    // GameInput's left stick (-1 to 1, up positive) instead of buttons; it stays there.
    bool stick = false;
    float stick_x = 0, stick_y = 0;
};
struct Queue {
    std::string action;
};
struct GameChange {
    enum class What { load_save, die, respawn } what = What::load_save;
};
struct Train {
    std::uint32_t attribute = 0;
    std::int32_t value = 0;
};
struct SetValue {
    GameValue value;
    double number = 0;
};
struct AddStat {
    std::string name, scope;
    bool floating = false;
    double number = 0;
};
// The game world changed under the mod: entities spawned and removed by a name of the
// scenario's, the player entering a vehicle's seat (-1: the driver's) and leaving it, the
// weapon in hand, the wanted level, an interior, the waypoint, where the player stands, and
// the game's settings busy or free.
struct WorldChange {
    enum class What {
        spawn,
        remove,
        enter,
        leave,
        weapon,
        wanted,
        inside,
        outside,
        waypoint,
        clear_waypoint,
        move,
        settings_busy,
        settings_free,
    } what = What::leave;
    std::string name;    // spawn, remove, enter: the entity's name in the scenario
    bool vehicle = true; // spawn: a vehicle, else a ped
    double numbers[3] = {};
};
// The speech host's scene: the game camera, where a spawned ped stands, how it walks, whether
// its head bone is readable, the vehicle it sits in, and walls that the game's probes hit.
struct SceneChange {
    enum class What {
        camera,
        ped_at,
        ped_walk,
        ped_head,
        ped_in, // sits in `vehicle`, in the first free seat from the driver's on
        ped_out,
        wall,
        clear_walls
    } what = What::camera;
    // ped_*: the ped's name in the scenario; wall: the spawned entity it is the body of, or "".
    std::string name;
    std::string vehicle; // ped_in: the vehicle's name in the scenario
    // camera: its place, the point it looks at and the field of view (NaN: unchanged);
    // ped_at: x y z; ped_walk: metres per second along x y z; wall: two opposite corners.
    double numbers[7] = {};
    bool on = true; // ped_head: readable
};
struct Unload {};
// The mod is unloaded and a fresh copy of it starts over the same game folder.
struct Restart {};
struct Print {
    enum class What {
        text,
        menu,
        notifications,
        help,
        images,
        values,
        log,
        file,
        bus,
        speech,   // the last frame the speech movie took, one line per item
        subtitles // what the game's subtitle display shows
    } what = What::text;
    std::string text;              // for `text`; the path for `file`
    std::vector<GameValue> values; // for `values`; empty for the whole table
    int lines = 10;                // for `log`; for `bus`, how many of the last events
    std::string mod;               // for `log`: whose, with several mods ("": the first)
};
// Lines of the log (without their time column), or of a file of the game folder.
struct ExpectLog {
    enum class How { contains, equals, lacks, count } how = How::contains;
    std::string text;
    int count = 0;    // for `count`: this many lines contain the text
    std::string file; // empty: the log
    std::string mod;  // whose log, with several mods ("": the first)
};
// One of the two: the latest notification equals `last`, or `count` were shown.
struct ExpectNotification {
    std::optional<std::string> last;
    std::optional<int> count;
};
// What the game's help-text box holds now: `text`, or nothing (never shown or cleared).
struct ExpectHelp {
    std::optional<std::string> text;
};
// An image the mods placed on the screen, where it is (x, y, width, height in the movie's
// stage units); or, without `at`, that no image has the name.
struct ExpectImage {
    std::string name;
    std::optional<std::array<double, 4>> at;
};
struct ExpectValue {
    GameValue value;
    Compare compare = Compare::equal;
    double number = 0;
};
struct ExpectMenu {
    enum class What {
        open,
        closed,
        title,
        selected,
        row,
        contains,
        help,
        position
    } what = What::open;
    std::string text;  // title, label, help, position or text
    std::string value; // for `row`: the row's value
};

// What the speech movie drew in the last frame it took, or what the game's subtitle display
// shows. An item matches a text when its text or label contains it, line breaks read as
// spaces.
struct ExpectSpeech {
    enum class What {
        none,         // the frame has no items (or no frame was sent)
        count,        // `count` items of `kind`
        item,         // some item of `kind` matches `text` (and its opacity compares)
        lacks,        // no item matches `text`
        frames,       // the movie took `count` frames so far
        subtitle,     // the game's subtitle display shows `text` exactly
        no_subtitles, // it shows nothing
    } what = What::none;
    char kind = 0; // 'b' bubbles, 's' subtitles, 0 either
    int count = 0;
    std::string text;
    std::optional<Compare> opacity_compare;
    double opacity = 0; // percent
};

using Action = std::variant<Config, WriteFile, Frames, Wait, Key, Pad, Queue, GameChange, Train,
                            SetValue, AddStat, WorldChange, SceneChange, Unload, Restart, Print,
                            ExpectLog, ExpectNotification, ExpectHelp, ExpectImage, ExpectValue,
                            ExpectMenu, ExpectSpeech>;

struct Command {
    int line = 0;
    std::string source; // the line as written, without its comment
    Action action;
};

struct ParseError {
    int line = 0;
    std::string message;
};

struct Script {
    std::string file; // as named on the command line, for messages
    std::vector<Command> commands;
};

// Every command of `text`, or the first line that is not one.
std::variant<Script, ParseError> parse_script(std::string_view text, std::string file);
// One line on its own (the terminal's command prompt); `started` refuses `config`.
std::variant<Command, ParseError> parse_line(std::string_view line, int number, bool started);

// What each command takes, one line a command, for help texts; and that of the command a line
// starts with, if it is one.
std::vector<std::string> command_usages();
std::optional<std::string> usage_of_line(std::string_view line);

// Whether `path` stays below the game folder: relative, no drive, no "..", no empty part.
bool inside_game_folder(const std::string& path);

// "file:line: message".
std::string where(const std::string& file, int line, const std::string& message);

} // namespace sim::scenario
