/*
 * Carries out parsed commands against a Session and turns what the game shows into text. Each
 * command goes through run_one, which echoes it, dispatches it by type to a run_step overload,
 * then prints whatever notifications, help text and log lines appeared meanwhile. A step reports
 * trouble by returning a Problem, which run_one formats with file and line and keeps in the
 * failure list. Counters of what was already printed live in the Runner between steps, so commands
 * must go through run_one for the output to stay in order. The text builders serve both the print
 * command and outside callers.
 */
#include "scenario/runner.h"

#include "host/bus_block.h"
#include "scenario/menu_checks.h"
#include "scenario/menu_view.h"
#include "scenario/speech_checks.h"

#include <cstdio>

namespace sim::scenario {
namespace {

// Milliseconds are split into whole seconds, padded to four places, and a three-digit rest: 12045
// becomes "[  12.045 s]".
std::string game_time(std::uint64_t ms) {
    char text[32];
    std::snprintf(text, sizeof text, "[%4llu.%03llu s]", (unsigned long long)(ms / 1000),
                  (unsigned long long)(ms % 1000));
    return text;
}

// After a tap the key stays up this long: the runtime takes a press within 50 ms of a release
// for a bounce of the same press.
constexpr std::uint64_t tap_rest_ms = 64;

std::string quoted(const std::string& s) {
    return "\"" + s + "\"";
}

} // namespace

// "0" with one mod; "mirel-durvik 0, mirel-wave 0" with several.
std::string Runner::statuses(const std::vector<std::int32_t>& status) const {
    // Statuses are matched to mods by position, so with several of them the vector must be in the
    // order of mod_names and no longer than it.
    const auto& names = session_.mod_names();
    if (status.size() == 1) return std::to_string(status[0]);
    std::string out;
    for (std::size_t i = 0; i < status.size(); ++i)
        out += (i ? ", " : "") + names[i] + " " + std::to_string(status[i]);
    return out;
}

// The session is held by reference and must outlive the runner; the output function is moved in
// and owned.
Runner::Runner(Session& session, Output out, RunOptions options)
    : session_(session), out_(std::move(out)), options_(options) {}

void Runner::say(const std::string& line) {
    out_(line + "\n");
}

void Runner::run(const Script& script) {
    // The returned problem can be dropped here because run_one has already stored and printed it.
    for (const Command& command : script.commands) run_one(command, script.file);
}

Problem Runner::run_one(const Command& command, const std::string& file) {
    bool is_print = std::holds_alternative<Print>(command.action);
    // A new expectation type has to be added to this list. Left out, it would be echoed like a
    // step before it runs, and would be missing from the expectations count.
    bool is_expect = std::holds_alternative<ExpectLog>(command.action) ||
                     std::holds_alternative<ExpectNotification>(command.action) ||
                     std::holds_alternative<ExpectHelp>(command.action) ||
                     std::holds_alternative<ExpectImage>(command.action) ||
                     std::holds_alternative<ExpectValue>(command.action) ||
                     std::holds_alternative<ExpectMenu>(command.action) ||
                     std::holds_alternative<ExpectSpeech>(command.action);
    // Echoed before the step runs, so the time shown is when it began: a 3 s wait started at 1.000
    // s is printed with 1.000.
    if (options_.echo && !is_print && !is_expect)
        say(game_time(session_.elapsed_ms()) + " " + command.source);
    Problem problem = step(command.action);
    // Counted whether it held or not.
    if (is_expect) ++expectations_;
    // News comes out before the verdict, so log lines caused by a failing step stand above its
    // FAILED line.
    show_news();
    if (!problem) {
        if (options_.echo && is_expect) say("  ok: " + command.source);
        return std::nullopt;
    }
    std::string failure = where(file, command.line, *problem);
    failures_.push_back(failure);
    say("FAILED " + failure);
    return failure;
}

// Each source has its own mark of what was printed, and only entries past the mark are written.
// Running it twice with nothing new prints nothing.
void Runner::show_news() {
    const auto& shown = session_.notifications();
    for (; notifications_seen_ < shown.size(); ++notifications_seen_)
        say("  notification: " + shown[notifications_seen_]);
    // Changes only: an unchanged text renewed is no news.
    const std::optional<std::string>& help = session_.model().help_text;
    // Comparing optionals tells an empty box from one holding an empty text, so clearing the box
    // is reported once.
    if (help != help_seen_) {
        say(help ? "  help box: " + *help : std::string("  help box: cleared"));
        help_seen_ = help;
    }
    if (!options_.show_log) return;
    const auto& names = session_.mod_names();
    // Growing the vector keeps the existing marks and starts added mods at 0, which prints their
    // logs from the first line.
    log_lines_seen_.resize(names.size(), 0);
    for (std::size_t i = 0; i < names.size(); ++i) {
        // A log that can't be had counts as empty here; it is no failure of the step being run.
        auto lines = session_.log_lines(names[i]).value_or(std::vector<std::string>{});
        const std::string label = names.size() > 1 ? "  log " + names[i] + ": " : "  log: ";
        for (; log_lines_seen_[i] < lines.size(); ++log_lines_seen_[i])
            say(label + lines[log_lines_seen_[i]]);
    }
}

Problem Runner::step(const Action& action) {
    // The overload is picked by the type held in the variant, so a new Action alternative without
    // a matching run_step does not compile.
    return std::visit([this](const auto& a) { return run_step(a); }, action);
}

Problem Runner::run_step(const Config& c) {
    // The parser makes the same check from the order of lines in one script; this one asks the
    // session itself, which may have been started by something run earlier.
    if (session_.started()) return "`config` comes before the game's first step";
    session_.add_config(c.text);
    return std::nullopt;
}

Problem Runner::run_step(const WriteFile& f) {
    if (session_.started()) return "`file` comes before the game's first step";
    return session_.write_game_file(f.path, f.text);
}

Problem Runner::run_step(const Frames& f) {
    for (int i = 0; i < f.count; ++i) session_.frame();
    return std::nullopt;
}

Problem Runner::run_step(const Wait& w) {
    session_.run_ms(w.ms);
    return std::nullopt;
}

// Combinations are worked through in order. For press and release only the key state changes and
// no time passes; a tap also runs frames, so a second combination goes down after the first is up
// and rested.
Problem Runner::run_step(const Key& k) {
    for (const auto& combination : k.combinations) {
        bool down = k.how != Key::How::release;
        for (std::uint8_t vk : combination) session_.set_key(vk, down);
        if (k.how != Key::How::tap) continue;
        // One frame must run with the keys held. Without it they would go down and up between two
        // frames and the game would have no frame in which to see them.
        session_.frame();
        for (std::uint8_t vk : combination) session_.set_key(vk, false);
        // 64 ms is longer than the 50 ms bounce window, so tapping the same key twice gives two
        // presses.
        session_.run_ms(tap_rest_ms);
    }
    return std::nullopt;
}

Problem Runner::run_step(const Pad& p) {
    // A stick position is set and stays as it is; no frame is run, and the button fields are not
    // looked at.
    if (p.stick) {
        session_.set_game_input_stick(p.stick_x, p.stick_y);
        return std::nullopt;
    }
    // The same button logic serves both input routes; the flag picks which of the session's two
    // setters gets the bits.
    auto set = [&](bool down) {
        if (p.game_input)
            session_.set_game_input_buttons(p.buttons, down);
        else
            session_.set_pad_buttons(p.buttons, down);
    };
    set(p.how != Key::How::release);
    // Timed as a key tap is: one frame held, then the rest after release.
    if (p.how == Key::How::tap) {
        session_.frame();
        set(false);
        session_.run_ms(tap_rest_ms);
    }
    return std::nullopt;
}

Problem Runner::run_step(const Queue& q) {
    QueueAnswer answer = session_.queue(q.action);
    // The answer is echoed even when the action was refused, so the status shows up beside the
    // failure.
    if (options_.echo)
        say("  queue `" + q.action + "`: " + answer.status +
            (answer.mod.empty() ? "" : " (" + answer.mod + ")"));
    if (answer.queued) return std::nullopt;
    return "action `" + q.action + "` not queued: " + answer.status;
}

// Loading a save and dying need a player and fail without one, before the session is touched.
// Respawn makes no such check here.
Problem Runner::run_step(const GameChange& g) {
    switch (g.what) {
    case GameChange::What::load_save:
        if (!session_.has_player()) return "no player to load a save for";
        session_.load_save();
        break;
    case GameChange::What::die:
        if (!session_.has_player()) return "there is no player to die";
        session_.die();
        break;
    case GameChange::What::respawn:
        session_.respawn();
        break;
    }
    return std::nullopt;
}

Problem Runner::run_step(const Train& t) {
    return session_.train(t.attribute, t.value);
}

Problem Runner::run_step(const SetValue& s) {
    return session_.set(s.value, s.number);
}

Problem Runner::run_step(const AddStat& a) {
    session_.add_stat(a);
    return std::nullopt;
}

Problem Runner::run_step(const WorldChange& w) {
    return session_.change_world(w);
}

Problem Runner::run_step(const SceneChange& c) {
    return session_.change_scene(c);
}

Problem Runner::run_step(const Unload&) {
    // The session unloads first, as the argument is evaluated before the call, and statuses then
    // reads the mod names. A status other than 0 is printed but does not fail the step.
    std::string status = statuses(session_.unload());
    if (options_.echo) say("  unload: " + status);
    return std::nullopt;
}

Problem Runner::run_step(const Restart&) {
    auto restarted = session_.restart();
    // A string in the result means the restart failed; the log marks are then left alone.
    if (auto* problem = std::get_if<std::string>(&restarted)) return *problem;
    // The fresh copies start their own logs.
    log_lines_seen_.assign(log_lines_seen_.size(), 0);
    if (options_.echo)
        say("  restart: unload " + statuses(std::get<std::vector<std::int32_t>>(restarted)));
    return std::nullopt;
}

Problem Runner::run_step(const Print& p) {
    // Output goes out whatever the echo option says, because printing is what the command is for.
    // An unknown mod or a missing file fails the step.
    switch (p.what) {
    case Print::What::text:
        say("");
        say("== " + p.text);
        break;
    case Print::What::menu:
        out_(menu_text());
        break;
    case Print::What::notifications:
        out_(notifications_text());
        break;
    case Print::What::help:
        out_(help_text());
        break;
    case Print::What::images:
        out_(images_text());
        break;
    case Print::What::bus:
        out_(bus_text(p.lines));
        break;
    case Print::What::speech:
        out_(speech_text(session_.model()));
        break;
    case Print::What::subtitles:
        out_(subtitles_text(session_.model()));
        break;
    case Print::What::values:
        out_(values_text(p.values));
        break;
    case Print::What::log: {
        // Checked first because log_text turns a missing log into an empty one, which would hide a
        // misspelt mod name.
        if (!session_.log_lines(p.mod)) return no_such_mod(p.mod);
        out_(log_text(p.lines, p.mod));
        break;
    }
    case Print::What::file: {
        auto lines = session_.game_file_lines(p.text);
        if (!lines) return "there is no file " + quoted(p.text);
        say("  " + p.text + ":");
        for (const std::string& line : *lines) say("  | " + line);
        break;
    }
    }
    return std::nullopt;
}

Problem Runner::run_step(const ExpectLog& e) {
    std::vector<std::string> lines;
    // An empty file name selects the log of a mod; otherwise the lines of a game file are searched
    // in the same way.
    if (e.file.empty()) {
        auto log = session_.log_lines(e.mod);
        if (!log) return no_such_mod(e.mod);
        lines = std::move(*log);
    } else {
        auto file = session_.game_file_lines(e.file);
        if (!file) return "there is no file " + quoted(e.file);
        lines = std::move(*file);
    }
    const std::string where_from = e.file.empty() ? "log line" : "line of " + e.file;
    const std::string holder = e.file.empty() ? "the log" : e.file;
    auto lines_with = [&](int n) {
        return std::to_string(n) + (n == 1 ? " line with " : " lines with ") + quoted(e.text);
    };
    // Counts lines, not occurrences: a line holding the text twice adds 1. For contains, lacks and
    // count a part of the line is enough; equals needs the whole line.
    int matches = 0;
    for (const std::string& line : lines)
        matches += e.how == ExpectLog::How::equals ? line == e.text
                                                   : line.find(e.text) != std::string::npos;
    switch (e.how) {
    case ExpectLog::How::contains:
        if (matches) return std::nullopt;
        return "no " + where_from + " contains " + quoted(e.text);
    case ExpectLog::How::equals:
        if (matches) return std::nullopt;
        return "no " + where_from + " equals " + quoted(e.text);
    case ExpectLog::How::lacks:
        // The failure tells how many lines matched, as in: the log has 2 lines with "error".
        if (!matches) return std::nullopt;
        return holder + " has " + lines_with(matches);
    case ExpectLog::How::count:
        if (matches == e.count) return std::nullopt;
        return holder + " has " + lines_with(matches) + ", not " + std::to_string(e.count);
    }
    return std::nullopt;
}

Problem Runner::run_step(const ExpectNotification& e) {
    const auto& shown = session_.notifications();
    // With a text set, only the newest notification is compared; an older one with that text does
    // not satisfy the check. Without it, the total number shown is compared.
    if (e.last) {
        if (shown.empty()) return "no notification was shown";
        if (shown.back() == *e.last) return std::nullopt;
        return "the latest notification is " + quoted(shown.back());
    }
    if (std::optional<int>(int(shown.size())) == e.count) return std::nullopt;
    return std::to_string(shown.size()) + " notifications were shown, not " +
           std::to_string(e.count.value_or(0));
}

Problem Runner::run_step(const ExpectHelp& e) {
    const std::optional<std::string>& held = session_.model().help_text;
    // Both sides are optional, so expecting none passes when the box is empty and fails on any
    // text, even an empty one.
    if (held == e.text) return std::nullopt;
    if (!held) return "the help box is empty";
    return "the help box holds " + quoted(*held);
}

Problem Runner::run_step(const ExpectImage& e) {
    ImagesOnScreen shown = images_on_screen(session_.model());
    if (!shown.available) return std::string("this build of the stand-in game shows no images");
    const ImageOnScreen* found = nullptr;
    // The search runs to the end, so with one name in several scenes the last match is used, and
    // scenes come sorted by name.
    for (const ImageOnScreen& image : shown.images)
        if (image.name == e.name) found = &image;
    // No position means the image is expected to be absent.
    if (!e.at) {
        if (!found) return std::nullopt;
        return "the image " + quoted(e.name) + " is on the screen";
    }
    if (!found) return "no image " + quoted(e.name) + " is on the screen";
    // The order x, y, width, height must match the four numbers the parser stores.
    const double held[4] = {found->x, found->y, found->width, found->height};
    bool same = true;
    for (int i = 0; i < 4; ++i) same = same && compare(held[i], Compare::equal, (*e.at)[i]);
    if (same) return std::nullopt;
    return "the image " + quoted(e.name) + " is at " + number_text(held[0]) + " " +
           number_text(held[1]) + " " + number_text(held[2]) + " " + number_text(held[3]);
}

Problem Runner::run_step(const ExpectValue& e) {
    Reading r = session_.read(e.value);
    // A value that can't be read fails the expectation with the reason, whatever comparison was
    // asked for.
    if (!r.value) return e.value.text + ": " + r.problem;
    if (compare(*r.value, e.compare, e.number)) return std::nullopt;
    return "expected " + e.value.text + " " + compare_text(e.compare) + " " +
           number_text(e.number) + ", the game holds " + number_text(*r.value);
}

Problem Runner::run_step(const ExpectMenu& e) {
    return check_menu(menu_on_screen(session_.model()), e);
}

Problem Runner::run_step(const ExpectSpeech& e) {
    return check_speech(session_.model(), e);
}

std::string Runner::values_text(const std::vector<GameValue>& only) {
    std::string out;
    for (const std::string& line : session_.value_table(only)) out += "  " + line + "\n";
    return out;
}

std::string Runner::notifications_text(std::size_t last) {
    const auto& shown = session_.notifications();
    std::string out = "  notifications shown: " + std::to_string(shown.size()) + "\n";
    // A last of 0 lists them all. With 5 shown and last 3, from is 2; the heading still gives the
    // full 5.
    std::size_t from = last && shown.size() > last ? shown.size() - last : 0;
    for (std::size_t i = from; i < shown.size(); ++i) out += "    " + shown[i] + "\n";
    return out;
}

std::string Runner::help_text() {
    const std::optional<std::string>& held = session_.model().help_text;
    return held ? "  help box: " + *held + "\n" : std::string("  help box: empty\n");
}

std::string Runner::images_text() {
    ImagesOnScreen shown = images_on_screen(session_.model());
    if (!shown.available) return "  (images: this build of the stand-in game shows no images)\n";
    if (shown.images.empty()) return "  images: none\n";
    std::string out = "  images:\n";
    for (const ImageOnScreen& i : shown.images)
        out += "    " + quoted(i.name) + " at " + number_text(i.x) + " " + number_text(i.y) + " " +
               number_text(i.width) + " " + number_text(i.height) + " (" + i.scene + ")\n";
    return out;
}

std::string Runner::bus_text(int last_events) {
    // The block is read once, so slots, exports and events below come from the same view.
    BusBlockView bus = read_bus_block(platform_bus_block(), std::size_t(last_events));
    if (bus.address == 0) return "  bus: none (each mod runs alone)\n";
    char line[200];
    // The head is one more than the number of events posted: a head of 4 prints 3.
    std::snprintf(line, sizeof line, "  bus at %#llx, %llu event(s) posted:\n",
                  static_cast<unsigned long long>(bus.address),
                  static_cast<unsigned long long>(bus.event_head - 1));
    std::string out = line;
    // Heartbeats are measured against the host's clock, not the game time used for echoed steps.
    // One exactly 5000 ms old, or later than now, reads as gone.
    std::uint64_t now = session_.host_ms();
    // Exports and events name a mod by its slot index plus one, so owner 3 is slot 2. A number
    // that matches no slot gives the free slot text.
    auto owner = [&bus](unsigned index) -> std::string {
        for (const BusBlockView::Slot& s : bus.slots)
            if (s.index + 1 == index) return s.name;
        return "(free slot)";
    };
    for (const BusBlockView::Slot& s : bus.slots) {
        // Alive while the heartbeat is under 5 s old; 0 is a mod that unloaded.
        bool alive = s.heartbeat != 0 && now >= s.heartbeat && now - s.heartbeat < 5000;
        std::snprintf(line, sizeof line, "    slot %u %s %s (generation %u): %s%s\n", s.index,
                      s.name.c_str(), s.version.c_str(), s.generation, alive ? "alive" : "gone",
                      s.entry ? "" : ", no entry");
        // The buffer is copied out before the next slot writes over it.
        out += line;
    }
    for (const BusBlockView::Export& e : bus.exports)
        out += "    export " + owner(e.owner) + " " + std::to_string(e.kind) + " " + e.name +
               " = " + quoted(e.value) + "\n";
    for (const BusBlockView::Event& e : bus.events)
        out += "    event " + std::to_string(e.sequence) + " " + e.name + " from " +
               owner(e.sender) + " (" + std::to_string(e.payload_length) + " byte(s))\n";
    return out;
}

std::string Runner::no_such_mod(const std::string& name) const {
    std::string loaded;
    for (const std::string& n : session_.mod_names()) loaded += (loaded.empty() ? "" : ", ") + n;
    return "no mod `" + name + "` is loaded (" + loaded + ")";
}

std::string Runner::log_text(int lines, const std::string& mod) {
    auto all = session_.log_lines(mod).value_or(std::vector<std::string>{});
    // The size test keeps the unsigned subtraction from wrapping when the log is short: 12 lines
    // with 5 wanted start at 7, while 3 lines start at 0.
    std::size_t from = all.size() > std::size_t(lines) ? all.size() - std::size_t(lines) : 0;
    std::string out;
    for (std::size_t i = from; i < all.size(); ++i) out += "  | " + all[i] + "\n";
    return out;
}

std::string Runner::menu_text() {
    MenuOnScreen screen = menu_on_screen(session_.model());
    if (!screen.available) return "  (menu: this build of the stand-in game draws no menus)\n";
    // Tested before the missing view, since a menu that could not be parsed would otherwise be
    // reported as closed.
    if (!screen.problem.empty()) return "  (menu: " + screen.problem + ")\n";
    if (!screen.view) return "  (menu closed)\n";
    return draw_menu(*screen.view);
}

} // namespace sim::scenario
