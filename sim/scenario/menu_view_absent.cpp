// Built while the stand-in game records no movie calls: there is no menu to look at.
#include "scenario/menu_view.h"

namespace sim::scenario {

MenuOnScreen menu_on_screen(const game::GameModel&) {
    return {};
}

ImagesOnScreen images_on_screen(const game::GameModel&) {
    return {};
}

} // namespace sim::scenario
