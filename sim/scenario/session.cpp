/*
 * Runs one or more mods inside a simulated game, one frame at a time, and gives a scenario the
 * means to change and read that game. start() connects the mods once; frame() calls it, copies the
 * held keys and pads into the game image, gives each mod its turn and then moves the world on.
 * Input setters only store state, which reaches the game at the next frame, while the world, stat
 * and value calls change the game model at once. mods_, names_ and unloaded_ run in parallel, so
 * one index means the same mod in all three. Files and configuration have to be given before the
 * first start, because start() hands the configuration to the mods and runs their early start.
 */
#include "scenario/session.h"

#include "game/speech_functions.h"
#include "scenario/game_values.h"
#include "windows/game_input_pads.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace sim::scenario {
namespace {

// The game's fitness app data, as the stand-in game registers it.
namespace fitness_app {
constexpr std::uint32_t base = 0x29BF0DEE;            // the app's stats
// The order matters: app_key() picks a field by its index here, and value_table() labels the same
// index with app_fields.
constexpr std::uint32_t fields[4] = {0xBA36579A,      // MUSCLE
                                     0x151FA137,      // CARDIO
                                     0xE391E9E5,      // FOCUS
                                     0x9C0E774C};     // WEIGHT
constexpr std::uint32_t story_character = 0xD058819F; // the story's own character
constexpr std::uint32_t story_scope = 0xB3634B85;     // its fitness data
constexpr std::uint32_t other_scope = 0x25350E5C;     // everyone else's
} // namespace fitness_app

// The middle part of the key stays 0 for named stats; the app's keys carry their field hash there
// instead.
game::StatKey named_stat(const std::string& name, const std::string& scope) {
    return {game::stat_name_hash(name), 0, game::stat_name_hash(scope)};
}

} // namespace

// Whole numbers below 1e15 print in full, so 100 gives "100" and not an exponent; others keep four
// significant digits, so 1234.56 gives "1235". The limit also keeps the %.0f form well inside the
// buffer, and infinity fails it and goes to %.4g.
std::string number_text(double v) {
    char text[64];
    if (v == std::floor(v) && std::fabs(v) < 1e15)
        std::snprintf(text, sizeof text, "%.0f", v);
    else
        std::snprintf(text, sizeof text, "%.4g", v);
    return text;
}

std::string compare_text(Compare c) {
    switch (c) {
    case Compare::equal:
        return "=";
    case Compare::not_equal:
        return "!=";
    case Compare::less:
        return "<";
    case Compare::less_equal:
        return "<=";
    case Compare::greater:
        return ">";
    case Compare::greater_equal:
        return ">=";
    }
    return "?";
}

// All six comparisons share one notion of equal, so they can't contradict each other: a held value
// within the tolerance is neither less nor greater. The tolerance is 1e-4 up to a wanted size of 1
// and grows with it beyond that. For a wanted 100 it is 0.01, so 100.005 counts as equal and ">
// 100" is false. With a NaN only not_equal holds.
bool compare(double held, Compare c, double wanted) {
    // The game keeps floats: 0.25 set and read back is not exactly 0.25 in every case.
    bool equal = std::fabs(held - wanted) <= 1e-4 * std::fmax(1.0, std::fabs(wanted));
    switch (c) {
    case Compare::equal:
        return equal;
    case Compare::not_equal:
        return !equal;
    case Compare::less:
        return held < wanted && !equal;
    case Compare::less_equal:
        return held < wanted || equal;
    case Compare::greater:
        return held > wanted && !equal;
    case Compare::greater_equal:
        return held > wanted || equal;
    }
    return false;
}

// Registers the eight app stats, four fields in each of two scopes, at 0 and puts a player in
// play, so that app values can be read before any step has run.
Session::Session(Host& host, ModCopy& mod, game::GameImage& game, std::string name)
    : host_(host), mods_{&mod}, names_{std::move(name)}, unloaded_{false}, game_(game),
      table_(game.game_table()) {
    // The game table names the folder functions' slots, so that files still work with it.
    for (int i = 0; i < 4; ++i) table_.import_slots[i] = game::layout::folder_import_slots[i];
    // The memory functions sit at slots 7 to 9 of the table, apart from the folder functions at 0
    // to 3.
    for (int i = 0; i < 3; ++i) table_.import_slots[7 + i] = game::layout::memory_import_slots[i];
    for (std::uint32_t scope : {fitness_app::story_scope, fitness_app::other_scope})
        for (std::uint32_t field : fitness_app::fields)
            game_.model().add_int_stat({fitness_app::base, field, scope}, 0);
    game_.add_player();
}

// The three lists must grow together, since the other methods use one index for all of them. The
// position also becomes the index that start() passes to the mod.
void Session::add_mod(ModCopy& mod, std::string name) {
    mods_.push_back(&mod);
    names_.push_back(std::move(name));
    unloaded_.push_back(false);
}

void Session::add_config(const std::string& line) {
    config_ += line + "\n";
}

// Joins the path directly to the game folder, so the folder's own text has to end in a separator.
// Only the part after it is rewritten to the platform's separator; the folder stays as the host
// gave it. Callers that take a path from a scenario check it with inside_game_folder first.
std::string Session::game_path(const std::string& relative_path) const {
#if defined(_WIN32)
    constexpr char separator = '\\';
#else
    constexpr char separator = '/';
#endif
    std::string path = host_.game_dir() + relative_path;
    for (std::size_t i = host_.game_dir().size(); i < path.size(); ++i)
        if (path[i] == '/' || path[i] == '\\') path[i] = separator;
    return path;
}

Problem Session::write_game_file(const std::string& relative_path, const std::string& text) {
    if (!inside_game_folder(relative_path)) return relative_path + " is outside the game folder";
    std::string path = game_path(relative_path);
    // Its folders first, from the game folder down.
    for (std::size_t i = host_.game_dir().size(); i < path.size(); ++i)
        if (path[i] == '/' || path[i] == '\\') make_directory(path.substr(0, i));
    write_text_file(path, text);
    if (file_exists(path)) return std::nullopt;
    return "could not write " + relative_path;
}

// An empty file gives an empty list, while a missing file or a refused path gives none. A final
// newline adds no extra line: "a\r\nb\n" gives "a" and "b", and "a\n\n" gives "a" and an empty
// line.
std::optional<std::vector<std::string>>
Session::game_file_lines(const std::string& relative_path) const {
    if (!inside_game_folder(relative_path)) return std::nullopt;
    std::string path = game_path(relative_path);
    if (!file_exists(path)) return std::nullopt;
    std::vector<std::string> lines;
    std::string text = read_text_file(path);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // Without a further newline, end is npos and the length is huge; substr cuts it to the
        // rest of the text, and the break below then ends the loop.
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

// Safe to call repeatedly: after the first time it returns at once, until restart() clears
// started_. The flag is set before any mod code runs.
void Session::start() {
    if (started_) return;
    started_ = true;
    const auto count = std::uint16_t(mods_.size());
    for (std::uint16_t i = 0; i < count; ++i) {
        ModCopy& mod = *mods_[i];
        mod.connect(i, count);
        mod.set_host_config(config_);
        mod.set_game_base(game_.base());
        // The mods get the address of a member, so the session has to stay in place for as long as
        // they use the table.
        mod.publish_game_table(&table_);
    }
    // What the Windows loader does for the game's import of gameinput.dll; its gamepad is
    // plugged in by the first button pressed on it.
    if (game_.game_input_slot())
        game_.bind_game_input(reinterpret_cast<const void*>(&game_input::sim_game_input_create));
    // Clears what an earlier run plugged in. After a restart, game_input_used_ is still set, so
    // the next frame connects the gamepad again with the buttons and stick held then.
    game_input::disconnect();
    // A second loop, so that all mods are connected and configured before the first early start
    // runs.
    for (ModCopy* mod : mods_) mod->early_init();
}

// Input goes in first, so the mods see in this frame what was set since the last one. The world
// moves only after their turn.
void Session::frame() {
    start();
    // The game reads the keyboard into its other table once a frame.
    game_.switch_key_table();
    // Virtual key codes begin at 1, so entry 0 of keys_ is never sent.
    for (int vk = 1; vk < 256; ++vk) game_.set_game_key(std::uint8_t(vk), keys_[vk]);
    // A pad that no step has touched is left alone. Once used, it is written again each frame,
    // also with all buttons up, or a release would never reach the game.
    if (pad_used_) {
        game::GameImage::GamePad pad;
        pad.buttons = pad_buttons_;
        game_.set_game_pad(0, pad);
    }
    if (game_input_used_) {
        game_input::Gamepad pad = {};
        pad.buttons = game_input_buttons_;
        pad.left_x = game_input_x_;
        pad.left_y = game_input_y_;
        game_input::connect(pad);
    }
    // One game frame: the clock moves once, every mod's detour is called in turn.
    for (std::size_t i = 0; i < mods_.size(); ++i) mods_[i]->frame(i == 0 ? frame_ms : 0);
    game_.model().world.shape_tests.end_frame();
    game::move_peds(game_.model(), frame_ms);
    elapsed_ms_ += frame_ms;
}

std::uint64_t Session::host_ms() const {
    return host_.time_ms();
}

// Rounds up to whole frames: 20 ms runs two frames, which is 32 ms. With 0 no frame runs and the
// session isn't started either.
void Session::run_ms(std::uint64_t ms) {
    for (std::uint64_t t = 0; t < ms; t += frame_ms) frame();
}

// Changes only the given bits: with 1 and 4 held, releasing 4 leaves 1 held. A release also counts
// as use and connects the gamepad from the next frame.
void Session::set_game_input_buttons(std::uint32_t buttons, bool down) {
    game_input_used_ = true;
    game_input_buttons_ = down ? game_input_buttons_ | buttons : game_input_buttons_ & ~buttons;
}

void Session::set_game_input_stick(float x, float y) {
    game_input_used_ = true;
    game_input_x_ = x;
    game_input_y_ = y;
}

void Session::set_pad_buttons(std::uint32_t game_buttons, bool down) {
    pad_used_ = true;
    pad_buttons_ = down ? pad_buttons_ | game_buttons : pad_buttons_ & ~game_buttons;
}

// Asks the mods in the order added and stops at the first that answers 0, so an action is queued
// at most once. If none takes it, the status is the last mod's. The mod's name is filled in only
// when there are several to tell apart.
QueueAnswer Session::queue(const std::string& action) {
    start();
    std::int32_t status = -1;
    std::size_t i = 0;
    for (; i < mods_.size(); ++i) {
        status = mods_[i]->queue_action(action);
        if (status == 0) break;
    }
    std::string by = i < mods_.size() && mods_.size() > 1 ? names_[i] : "";
    return {status == 0, sim::ModCopy::queue_status_text(status), by};
}

// Goes backwards, so later mods are taken out before those they were added after, yet each status
// lands at its mod's own index. A session not yet started is started first, so there is something
// to unload.
std::vector<std::int32_t> Session::unload() {
    start();
    std::vector<std::int32_t> status(mods_.size(), 0);
    for (std::size_t i = mods_.size(); i-- > 0;) {
        if (unloaded_[i]) continue;
        unloaded_[i] = true;
        status[i] = mods_[i]->unload();
    }
    return status;
}

// Replaces the mod copies but keeps the game, the spawned entities, the held input, the
// configuration and the elapsed time. If the session never started, nothing is unloaded and the
// statuses are all 0.
std::variant<std::vector<std::int32_t>, std::string> Session::restart() {
    if (!reload_) return std::string("this host can't load a fresh copy of the mod");
    std::vector<std::int32_t> status =
        started_ ? unload() : std::vector<std::int32_t>(mods_.size(), 0);
    // Frees the copies of the previous restart, so it has to come after unload(), which still
    // calls into them. The first copies belong to the caller and aren't freed here. Until the loop
    // below has run, mods_ may point at freed copies.
    fresh_.clear();
    for (std::size_t i = 0; i < mods_.size(); ++i) {
        fresh_.push_back(std::make_unique<ModCopy>(host_, reload_(i)));
        mods_[i] = fresh_.back().get();
        unloaded_[i] = false;
    }
    // Makes start() do its whole work again; otherwise the new copies would never be connected.
    started_ = false;
    ++restarts_;
    start();
    return status;
}

// Looks the player up afresh from the game's own pointer, since dying, respawning or loading a
// save can change it; don't keep the result across such steps. Null when the pointer is 0 or no
// entity has that address.
game::Entity* Session::player() {
    std::uint64_t ped = 0;
    std::memcpy(&ped, game_.at(game::layout::player_pointer), 8);
    return ped ? game_.model().entity_at(ped) : nullptr;
}

bool Session::has_player() {
    return player() != nullptr;
}

void Session::load_save() {
    game_.load_save();
}

void Session::die() {
    game_.set_player(0);
}

void Session::respawn() {
    game_.add_player();
}

// The rank lives on the entity and the points under its character record. Without a record only
// the rank changes.
Problem Session::train(std::uint32_t attribute, std::int32_t value) {
    game::Entity* p = player();
    if (!p) return "there is no player to train";
    if (attribute >= std::uint32_t(game::attribute_count)) return "no such attribute";
    p->rank[attribute] = value;
    if (p->character_record) game_.model().points[p->character_record][attribute] = value;
    return std::nullopt;
}

// Puts the stat in the model and notes its name and scope, which the hashed key can't give back,
// for the rows of value_table().
void Session::add_stat(const AddStat& stat) {
    game::StatKey key = named_stat(stat.name, stat.scope);
    if (stat.floating)
        game_.model().add_float_stat(key, float(stat.number));
    else
        game_.model().add_int_stat(key, std::int32_t(std::llround(stat.number)));
    stats_.emplace_back(stat.name, stat.scope);
}

// Works in two stages: changes that need no player are done in the first switch, and the rest go
// on to the player check and the second one. A new kind of change has to go in the right stage, or
// it will be refused while the player is dead.
Problem Session::change_world(const WorldChange& w) {
    using W = WorldChange::What;
    auto& state = game_.model().world.player;
    auto& languages = game_.model().world.languages;
    auto named = [&](game::EntityKind kind) -> game::Entity* {
        auto it = named_.find(w.name);
        if (it == named_.end() || it->second.first != kind) return nullptr;
        return game_.model().entity_at(it->second.second);
    };
    // Clears both sides of the link, the vehicle's occupant list and the player's vehicle. The
    // seat number keeps its old value, so vehicle being nonzero is what says that the player sits.
    auto leave = [&](game::Entity& p) {
        if (game::Entity* v = game_.model().entity_at(p.world.vehicle))
            v->vehicle.occupants.erase(p.world.seat);
        p.world.vehicle = 0;
    };
    switch (w.what) {
    case W::spawn: {
        if (named_.count(w.name)) return "an entity is already named " + w.name;
        game::EntityKind kind = w.vehicle ? game::EntityKind::vehicle : game::EntityKind::ped;
        named_[w.name] = {kind, game_.add_entity(kind)};
        return std::nullopt;
    }
    case W::remove: {
        auto it = named_.find(w.name);
        if (it == named_.end()) return "no entity named " + w.name;
        // The player gets out while the vehicle can still be looked up; afterwards the player
        // would hold the address of an entity that is gone.
        if (game::Entity* p = player(); p && p->world.vehicle == it->second.second) leave(*p);
        game_.remove_entity(it->second.first, it->second.second);
        named_.erase(it);
        return std::nullopt;
    }
    case W::settings_busy:
    case W::settings_free:
        languages.settings_busy = w.what == W::settings_busy;
        return std::nullopt;
    case W::wanted:
        state.wanted_level = std::int32_t(std::llround(w.numbers[0]));
        return std::nullopt;
    case W::inside:
        state.inside = true, state.interior = std::uint32_t(std::llround(w.numbers[0]));
        return std::nullopt;
    case W::outside:
        state.inside = false, state.interior = 0;
        return std::nullopt;
    case W::waypoint:
        state.waypoint = true;
        state.waypoint_x = float(w.numbers[0]), state.waypoint_y = float(w.numbers[1]);
        return std::nullopt;
    case W::clear_waypoint:
        state.waypoint = false;
        return std::nullopt;
    default:
        break;
    }
    game::Entity* p = player();
    if (!p) return "there is no player";
    switch (w.what) {
    case W::enter: {
        game::Entity* v = named(game::EntityKind::vehicle);
        if (!v) return "no vehicle named " + w.name;
        // The driver's seat is -1, so a vehicle with 4 seats has seats -1 to 2 and seat 3 is
        // refused.
        std::int32_t seat = std::int32_t(w.numbers[0]);
        if (seat >= v->vehicle.seats - 1) return "the vehicle has no seat " + std::to_string(seat);
        auto taken = v->vehicle.occupants.find(seat);
        // The player's own seat doesn't count as taken, so entering it again succeeds.
        if (taken != v->vehicle.occupants.end() && taken->second != p->address)
            return "that seat is taken";
        // Has to come before the new seat is written: when the player enters the same seat again,
        // leaving afterwards would erase the new entry. It also frees the old seat on a change of
        // seats.
        leave(*p);
        v->vehicle.occupants[seat] = p->address;
        p->world.vehicle = v->address, p->world.seat = seat;
        return std::nullopt;
    }
    case W::leave:
        if (!p->world.vehicle) return "the player is in no vehicle";
        leave(*p);
        return std::nullopt;
    case W::weapon:
        p->world.in_hand = std::uint32_t(std::llround(w.numbers[0]));
        return std::nullopt;
    case W::move:
        for (int i = 0; i < 3; ++i) p->world.position[i] = float(w.numbers[i]);
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

// The story character's data has a scope of its own. Any other character, and a player index with
// no character entry, uses the common scope. The field must be below 4, as it isn't checked here.
game::StatKey Session::app_key(std::uint32_t field) const {
    auto& m = game_.model();
    auto character = m.character_of_player.find(m.player_index);
    bool story = character != m.character_of_player.end() &&
                 character->second == fitness_app::story_character;
    return {fitness_app::base, fitness_app::fields[field],
            story ? fitness_app::story_scope : fitness_app::other_scope};
}

// App values, named stats and points are read from the model here; other kinds go through their
// row in the value table. There, read_game gets the player even when it is null, while read is
// called only with a player.
Reading Session::read(const GameValue& v) {
    using K = GameValue::Kind;
    auto stat_value = [&](game::StatKey key) -> Reading {
        game::Stat* s = game_.model().stat(key);
        if (!s) return {std::nullopt, "the game has no such stat"};
        return {s->kind == game::StatKind::floating ? double(s->float_value) : double(s->int_value),
                ""};
    };
    if (v.kind == K::app) return stat_value(app_key(v.index));
    if (v.kind == K::stat) return stat_value(named_stat(v.name, v.scope));
    if (v.kind == K::points) {
        std::uint32_t record = game_.model().player_record();
        // Uses find, so that reading creates no entry; a character without stored points reads as
        // 0.
        auto it = game_.model().points.find(record);
        if (!record) return {std::nullopt, "the player has no character record"};
        return {it == game_.model().points.end() ? 0.0 : double(it->second[v.index]), ""};
    }
    const ValueRow& row = value_row(v.kind);
    if (row.read_game) {
        double out = 0;
        if (const char* problem = row.read_game(game_.model(), player(), v.index, out))
            return {std::nullopt, problem};
        return {out, ""};
    }
    if (!row.read) return {std::nullopt, "not a player value"};
    game::Entity* p = player();
    if (!p) return {std::nullopt, "there is no player"};
    return {row.read(*p, v.index), ""};
}

// Takes the same routes as read(), so a value set here is read back from the same place. Stats
// keep their own kind: 2.6 stays a float in a floating stat and becomes 3 in an integer one.
Problem Session::set(const GameValue& v, double n) {
    using K = GameValue::Kind;
    auto set_stat = [&](game::StatKey key) -> Problem {
        game::Stat* s = game_.model().stat(key);
        if (!s) return "the game has no stat " + v.text;
        if (s->kind == game::StatKind::floating)
            s->float_value = float(n);
        else
            s->int_value = std::int32_t(std::llround(n));
        return std::nullopt;
    };
    if (v.kind == K::app) return set_stat(app_key(v.index));
    if (v.kind == K::stat) return set_stat(named_stat(v.name, v.scope));
    if (v.kind == K::points) {
        std::uint32_t record = game_.model().player_record();
        if (!record) return "the player has no character record";
        // Unlike in read(), a missing entry is created here, with its other points at 0.
        game_.model().points[record][v.index] = std::int32_t(std::llround(n));
        return std::nullopt;
    }
    const ValueRow& row = value_row(v.kind);
    if (row.write_game) {
        if (const char* problem = row.write_game(game_.model(), player(), v.index, n))
            return std::string(problem);
        return std::nullopt;
    }
    if (!row.write) return "not a player value";
    game::Entity* p = player();
    if (!p) return "there is no player";
    if (const char* problem = row.write(*p, v.index, n)) return std::string(problem);
    return std::nullopt;
}

// The value starts at column 18, which matches the table's summary lines: their 17-character
// labels are followed by a space before each item.
std::string Session::describe(const GameValue& v, const Reading& r) const {
    std::string name = v.text;
    if (name.size() < 18) name.append(18 - name.size(), ' ');
    return name + (r.value ? number_text(*r.value) : "-- (" + r.problem + ")");
}

// With a list given, only those values are described. Otherwise the rows come in a fixed order,
// and without a player the table ends after the named stats, because the rest is read from the
// player.
std::vector<std::string> Session::value_table(const std::vector<GameValue>& only) {
    std::vector<std::string> out;
    if (!only.empty()) {
        for (const GameValue& v : only) out.push_back(describe(v, read(v)));
        return out;
    }
    game::Entity* p = player();
    // Ranks and points: only those that hold something, in one line each.
    std::string ranks = "rank             ", points = "points           ";
    // The labels all have this length, so a line that hasn't grown past it has no items and gets
    // "all 0" or "none". A changed label must keep the width.
    const std::size_t label_width = ranks.size();
    std::uint32_t record = game_.model().player_record();
    auto held = game_.model().points.find(record);
    auto item = [](std::string& line, int index, std::int32_t value) {
        line.append(" ").append(std::to_string(index)).append(":").append(std::to_string(value));
    };
    for (int i = 0; i < game::attribute_count; ++i) {
        if (p && p->rank[i]) item(ranks, i, p->rank[i]);
        if (held != game_.model().points.end() && held->second[i]) item(points, i, held->second[i]);
    }
    if (ranks.size() == label_width) ranks += " all 0";
    if (points.size() == label_width) points += " all 0";
    out.push_back(p ? "player            in play" : "player            none");
    if (p) out.push_back(ranks);
    out.push_back(points);
    std::string app = "app              ";
    for (std::uint32_t i = 0; i < 4; ++i) {
        Reading r = read({GameValue::Kind::app, i, "", "", ""});
        app += std::string(" ") + app_fields[i] + ":" + (r.value ? number_text(*r.value) : "--");
    }
    out.push_back(app);
    for (const auto& [name, scope] : stats_) {
        GameValue v{GameValue::Kind::stat, 0, name, scope,
                    "stat." + name + (scope.empty() ? "" : "/" + scope)};
        out.push_back(describe(v, read(v)));
    }
    if (!p) return out;
    for (const ValueRow& row : value_rows()) {
        if (!row.own_line) continue;
        GameValue v{row.kind, 0, "", "", row.name};
        out.push_back(describe(v, read(v)));
    }
    for (std::uint32_t i = 0; i < 2; ++i) {
        const game::AbilityMeter& m = p->meters[i];
        out.push_back("meter." + std::to_string(i) + "           " + number_text(m.fill * 100.0) +
                      "% level " + std::to_string(m.level) +
                      (m.unlocked ? " unlocked" : " locked") + (m.active ? " active" : ""));
    }
    std::string flags = "flags on         ";
    for (const auto& [flag, on] : p->flags)
        if (on) flags.append(" ").append(std::to_string(flag));
    if (flags.size() == label_width) flags += " none";
    out.push_back(flags);
    return out;
}

// An empty name leaves the index at 0, the first mod. The log's place depends on the number of
// mods, not on whether a name was given.
std::optional<std::vector<std::string>> Session::log_lines(const std::string& mod) const {
    std::size_t i = 0;
    if (!mod.empty())
        while (i < names_.size() && names_[i] != mod) ++i;
    if (i == names_.size()) return std::nullopt;
    if (mods_.size() == 1) return read_log_messages(host_.game_dir() + "mirel.log");
    return read_log_messages(game_path("mods/" + names_[i] + ".log"));
}

} // namespace sim::scenario
