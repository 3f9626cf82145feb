// Built when the stand-in game records its movie calls.
#include "game/model.h"
#include "game/movie_store.h"
#include "scenario/menu_view.h"

#include <algorithm>
#include <set>

namespace sim::scenario {

// The calls are read from the newest back, so the first hide or set met decides the result. A hide
// as the newest of the two leaves view and problem empty, which the runner prints as a closed
// menu.
MenuOnScreen menu_on_screen(const game::GameModel& model) {
    MenuOnScreen out;
    out.available = true;
    const auto& calls = model.movie_store.calls();
    for (auto call = calls.rbegin(); call != calls.rend(); ++call) {
        if (call->function == "root.mirel_hide") return out;
        if (call->function != "root.mirel_set") continue;
        std::vector<MenuArgument> args;
        for (const game::MovieValue& v : call->args) {
            MenuArgument a;
            // Kinds other than string, number and boolean end up as undefined.
            a.kind = v.kind == game::MovieValue::Kind::string    ? MenuArgument::Kind::string
                     : v.kind == game::MovieValue::Kind::number  ? MenuArgument::Kind::number
                     : v.kind == game::MovieValue::Kind::boolean ? MenuArgument::Kind::boolean
                                                                 : MenuArgument::Kind::undefined;
            // Text and number are copied whatever the kind, so a reader has to look at kind first.
            a.text = v.text;
            a.number = v.number;
            args.push_back(std::move(a));
        }
        MenuParse parsed = menu_from_set_call(args);
        out.view = parsed.view;
        out.problem = parsed.problem;
        return out;
    }
    return out;
}

ImagesOnScreen images_on_screen(const game::GameModel& model) {
    ImagesOnScreen out;
    out.available = true;
    const game::MovieStore& store = model.movie_store;
    const std::string prefix = "mirel_images_";
    std::set<std::string> seen;
    std::vector<std::pair<std::string, const game::MovieCall*>> latest;
    const auto& calls = store.calls();
    for (auto call = calls.rbegin(); call != calls.rend(); ++call) {
        // rfind with position 0 tests for a leading prefix without searching the rest of the name.
        if (call->function != "root.mirel_images" || call->movie_name.rfind(prefix, 0) != 0)
            continue;
        // A scene taken out of the game (its mod unloaded) shows nothing any more.
        if (!seen.insert(call->movie_name).second || !store.movie_named(call->movie_name)) continue;
        // The pointer stays good because the const store is not changed while this function runs.
        latest.emplace_back(call->movie_name, &*call);
    }
    // Names in the list are unique, as seen lets each through once, so the order depends on the
    // scene name and never on the pointers.
    std::sort(latest.begin(), latest.end());
    for (const auto& [scene, call] : latest) {
        if (call->args.empty()) continue;
        for (ImageOnScreen& image : images_from_text(call->args[0].text, scene))
            out.images.push_back(std::move(image));
    }
    return out;
}

} // namespace sim::scenario
