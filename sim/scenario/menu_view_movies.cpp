// Built when the stand-in game records its movie calls.
#include "game/model.h"
#include "game/movie_store.h"
#include "scenario/menu_view.h"

namespace sim::scenario {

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
            a.kind = v.kind == game::MovieValue::Kind::string    ? MenuArgument::Kind::string
                     : v.kind == game::MovieValue::Kind::number  ? MenuArgument::Kind::number
                     : v.kind == game::MovieValue::Kind::boolean ? MenuArgument::Kind::boolean
                                                                 : MenuArgument::Kind::undefined;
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

} // namespace sim::scenario
