// mirel-sim: runs a mod in the stand-in host and game, and prints what it logged and what the
// game showed the player.
//
//   mirel-sim [--dll PATH] [--frames N] [--frame-ms MS] [--config TEXT] [--queue NAME]...
//
// The Windows build loads the DLL (mapped by hand, as a mod loader does); the native build
// runs the module linked into this program.
#include "game/image.h"
#include "host/host.h"
#include "host/loader.h"
#include "host/mod_copy.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Options {
    std::string dll = "mirel-durvik.dll";
    int frames = 5;
    int frame_ms = 16;
    std::string config;
    std::vector<std::string> queued;
};

[[noreturn]] void usage(const char* why) {
    std::fprintf(stderr,
                 "mirel-sim: %s\n"
                 "usage: mirel-sim [--dll PATH] [--frames N] [--frame-ms MS] [--config TEXT] "
                 "[--queue NAME]...\n",
                 why);
    std::exit(2);
}

Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) usage(("missing value after " + arg).c_str());
            return argv[++i];
        };
        if (arg == "--dll")
            o.dll = value();
        else if (arg == "--frames")
            o.frames = std::atoi(value().c_str());
        else if (arg == "--frame-ms")
            o.frame_ms = std::atoi(value().c_str());
        else if (arg == "--config")
            o.config = value();
        else if (arg == "--queue")
            o.queued.push_back(value());
        else
            usage(("unknown option " + arg).c_str());
    }
    if (o.frames < 0 || o.frame_ms < 0) usage("frames and frame-ms must not be negative");
    return o;
}

const char* queue_status(int status) {
    switch (status) {
    case 0:
        return "queued";
    case -1:
        return "no such action";
    case -2:
        return "runtime stopped";
    case -3:
        return "not started";
    case -4:
        return "not UTF-8";
    case -5:
        return "the queue is full";
    default:
        return "?";
    }
}

} // namespace

int main(int argc, char** argv) {
    Options options = parse(argc, argv);
    sim::Host host;
#if defined(_WIN32)
    sim::ModCopy mod(host, sim::map_by_hand(options.dll));
#else
    sim::ModCopy mod(host, sim::linked_module());
#endif
    mod.connect();
    mod.set_host_config(options.config);
    // A game in play: its image, a player and the UI.
    sim::game::GameImage game;
    game.add_player();
    mod.set_game_base(game.base());

    std::printf("== early init\n");
    mod.early_init();
    for (int frame = 1; frame <= options.frames; ++frame) {
        if (frame == 2)
            for (const auto& name : options.queued)
                std::printf("== queue `%s`: %s\n", name.c_str(),
                            queue_status(mod.queue_action(name)));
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
