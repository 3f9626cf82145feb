// mirel-sim: runs a mod in the stand-in host and game.
//
//   mirel-sim --script FILE [--quiet] [--dll PATH]...
//                                                    a scenario: steps, prints and expectations;
//                                                    several --dll: several mods in one game
//   mirel-sim --play [--script FILE]                 the terminal drives the game (native build),
//                                                    after the scenario, if any
//   mirel-sim [--dll PATH] [--frames N] [--frame-ms MS] [--config TEXT] [--queue NAME]...
//                                                    a few frames, then the log
//
// --no-movie-store: a game without the UI movie store, as the measured build is to the module
// while the store's places are not known; menus are then drawn in the game's help-text box.
//
// The Windows build loads the DLL (mapped by hand, as a mod loader does; --load-library: by the
// Windows loader, from a renamed copy each); the native build runs the module linked into this
// program.
#include "cli/play.h"
#include "game/image.h"
#include "host/host.h"
#include "host/loader.h"
#include "host/mod_copy.h"
#include "scenario/runner.h"
#include "scenario/script.h"
#include "scenario/session.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Options {
    std::vector<std::string> dlls; // none: mirel-durvik.dll
    std::string script;
    bool play = false;
    bool quiet = false;
    bool movie_store = true;
    bool windows_loader = false; // LoadLibrary on renamed copies instead of mapping by hand
    int frames = 5;
    int frame_ms = 16;
    std::vector<std::string> config;
    std::vector<std::string> queued;
};

const char* const usage_text =
    "usage: mirel-sim --script FILE [--quiet] [--dll PATH]... [--load-library] [--config TEXT]... "
    "[--no-movie-store]\n"
    "       mirel-sim --play [--script FILE] [--dll PATH]... [--config TEXT]... "
    "[--no-movie-store]\n"
    "       mirel-sim [--dll PATH] [--frames N] [--frame-ms MS] [--config TEXT]... "
    "[--queue NAME]... [--no-movie-store]\n";

[[noreturn]] void usage(const std::string& why) {
    std::fprintf(stderr, "mirel-sim: %s\n%s", why.c_str(), usage_text);
    std::exit(2);
}

int whole_number(const std::string& text, const std::string& option) {
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end || v < 0 || v > 1000000) usage("bad number after " + option);
    return int(v);
}

// A mod's name as its DLL's file name gives it: "mods/mirel-wave.dll" is mirel-wave.
std::string mod_name(const std::string& dll) {
    std::string name = dll.substr(dll.find_last_of("/\\") + 1);
    if (name.size() > 4) {
        std::string tail = name.substr(name.size() - 4);
        for (char& c : tail) c = char(std::tolower(static_cast<unsigned char>(c)));
        if (tail == ".dll") name.resize(name.size() - 4);
    }
    return name;
}

Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) usage("missing value after " + arg);
            return argv[++i];
        };
        if (arg == "--dll")
            o.dlls.push_back(value());
        else if (arg == "--script")
            o.script = value();
        else if (arg == "--play")
            o.play = true;
        else if (arg == "--quiet")
            o.quiet = true;
        else if (arg == "--no-movie-store")
            o.movie_store = false;
        else if (arg == "--load-library")
            o.windows_loader = true;
        else if (arg == "--frames")
            o.frames = whole_number(value(), arg);
        else if (arg == "--frame-ms")
            o.frame_ms = whole_number(value(), arg);
        else if (arg == "--config")
            o.config.push_back(value());
        else if (arg == "--queue")
            o.queued.push_back(value());
        else if (arg == "--help" || arg == "-h") {
            std::fputs(usage_text, stdout);
            std::fputs("\nscenario commands:\n", stdout);
            for (const std::string& usage : sim::scenario::command_usages())
                std::printf("  %s\n", usage.c_str());
            std::exit(0);
        } else
            usage("unknown option " + arg);
    }
    if (o.dlls.empty()) o.dlls.push_back("mirel-durvik.dll");
#if !defined(_WIN32)
    if (o.dlls.size() > 1)
        usage("this mirel-sim has its mod linked in; several mods play in the Windows build");
#endif
    if (o.dlls.size() > 1 && o.script.empty() && !o.play) usage("several mods need --script");
    for (std::size_t i = 0; i < o.dlls.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (mod_name(o.dlls[i]) == mod_name(o.dlls[j]))
                usage("two mods named " + mod_name(o.dlls[i]) + ": their logs would be one file");
    return o;
}

// `host` gives the folder for renamed copies: the game folder, this run's own.
sim::ModuleImage load_module(const std::string& dll, bool windows_loader, const sim::Host& host) {
#if defined(_WIN32)
    return windows_loader ? sim::load_renamed_copy(dll, host.game_dir()) : sim::map_by_hand(dll);
#else
    (void)dll;
    (void)windows_loader;
    (void)host;
    return sim::linked_module();
#endif
}

// How `restart` gets a fresh copy: the DLL loaded again as at the start, or the linked
// module's state renewed.
std::function<sim::ModuleImage(std::size_t)> reload(const Options& options, const sim::Host& host) {
#if defined(_WIN32)
    return [dlls = options.dlls, by_loader = options.windows_loader, &host](std::size_t i) {
        return load_module(dlls[i], by_loader, host);
    };
#else
    (void)options;
    (void)host;
    return [](std::size_t) { return sim::fresh_linked_module(); };
#endif
}

sim::game::ImageOptions image_options(const Options& options) {
    sim::game::ImageOptions image;
    image.movie_store = options.movie_store;
    return image;
}

// A few frames and the log: what the program did before it ran scenarios.
int run_frames(const Options& options) {
    sim::Host host;
    sim::ModCopy mod(host, load_module(options.dlls[0], options.windows_loader, host));
    mod.connect();
    std::string config;
    for (const auto& line : options.config) config += line + "\n";
    mod.set_host_config(config);
    sim::game::GameImage game(image_options(options));
    game.add_player();
    mod.set_game_base(game.base());

    std::printf("== early init\n");
    mod.early_init();
    for (int frame = 1; frame <= options.frames; ++frame) {
        if (frame == 2)
            for (const auto& name : options.queued)
                std::printf("== queue `%s`: %s\n", name.c_str(),
                            sim::ModCopy::queue_status_text(mod.queue_action(name)));
        mod.frame(std::uint64_t(options.frame_ms));
    }
    std::printf("== %d frames of %d ms\n== unload: %d\n", options.frames, options.frame_ms,
                mod.unload());

    std::printf("\n== %smirel.log\n%s", host.game_dir().c_str(),
                sim::read_text_file(host.game_dir() + "mirel.log").c_str());
    std::printf("\n== debugger output\n");
    for (const auto& line : host.debug_output()) std::fputs(line.c_str(), stdout);
    std::printf("\n== notifications shown: %zu\n", game.model().notifications.size());
    for (const auto& text : game.model().notifications) std::printf("%s\n", text.c_str());
    return 0;
}

void write_out(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

int run_scenario_or_play(const Options& options) {
    sim::scenario::Script script;
    if (!options.script.empty()) {
        std::ifstream in(options.script, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "mirel-sim: can't read %s\n", options.script.c_str());
            return 2;
        }
        std::stringstream text;
        text << in.rdbuf();
        auto parsed = sim::scenario::parse_script(text.str(), options.script);
        if (auto* error = std::get_if<sim::scenario::ParseError>(&parsed)) {
            std::fprintf(stderr, "%s\n",
                         sim::scenario::where(options.script, error->line, error->message).c_str());
            return 2;
        }
        script = std::get<sim::scenario::Script>(std::move(parsed));
    }

    sim::Host host;
    std::vector<std::unique_ptr<sim::ModCopy>> mods;
    for (const std::string& dll : options.dlls)
        mods.push_back(
            std::make_unique<sim::ModCopy>(host, load_module(dll, options.windows_loader, host)));
    sim::game::GameImage game(image_options(options));
    sim::scenario::Session session(host, *mods[0], game, mod_name(options.dlls[0]));
    for (std::size_t i = 1; i < mods.size(); ++i)
        session.add_mod(*mods[i], mod_name(options.dlls[i]));
    session.set_reload(reload(options, host));
    for (const auto& line : options.config) session.add_config(line);
    if (options.script.empty()) return sim::cli::play(session);

    sim::scenario::RunOptions run_options;
    run_options.echo = run_options.show_log = !options.quiet;
    sim::scenario::Runner runner(session, write_out, run_options);
    write_out("== " + options.script + "\n");
    runner.run(script);
    const auto& failures = runner.failures();
    // With --play the scenario sets the game up and the player takes over.
    if (options.play) {
        if (!failures.empty()) std::fprintf(stderr, "%s\n", failures.front().c_str());
        return failures.empty() ? sim::cli::play(session) : 1;
    }
    if (failures.empty()) {
        std::printf("\n== %s: %d expectations met\n", options.script.c_str(),
                    runner.expectations());
        return 0;
    }
    std::printf("\n== %s: %zu failed (of %d expectations and the steps); the first:\n%s\n",
                options.script.c_str(), failures.size(), runner.expectations(),
                failures.front().c_str());
    std::fflush(stdout);
    std::fprintf(stderr, "%s\n", failures.front().c_str());
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    Options options = parse(argc, argv);
    // A DLL that is missing or not a module stops the run with what went wrong.
    try {
        if (options.play || !options.script.empty()) return run_scenario_or_play(options);
        return run_frames(options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mirel-sim: %s\n", e.what());
        return 2;
    }
}
