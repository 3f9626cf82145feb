// The mod's menu as the menu movie draws it, rebuilt from the root calls the movie was given.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace sim::game {
class GameModel;
}

namespace sim::scenario {

// One argument of a movie root call.
struct MenuArgument {
    enum class Kind { undefined, string, number, boolean };
    Kind kind = Kind::undefined;
    std::string text;
    double number = 0;
};

struct MenuViewRow {
    char kind = 'a'; // '0' switch off, '1' switch on, 'a' button, 's' submenu
    std::string label;
    std::string value;
};

struct MenuView {
    std::string title;
    std::optional<std::string> search; // none: the page has no search field
    std::string position;              // "n/count"
    std::vector<MenuViewRow> rows;     // the visible window
    int selected = -1;                 // within `rows`
    std::string help;
    std::string search_label;
    std::string no_matches;
};

// The view that the eight arguments of "root.mirel_set" describe, or what is wrong with them.
struct MenuParse {
    std::optional<MenuView> view;
    std::string problem;
};
MenuParse menu_from_set_call(const std::vector<MenuArgument>& args);

// The menu drawn as text, `width` columns wide, the way the movie lays it out: title and
// position, the search field, the rows with the selected one marked, the help text.
std::string draw_menu(const MenuView& view, std::size_t width = 64);

// The game's help-text box as the stand-in draws it, `width` columns wide: a frame with the
// text inside, broken at spaces where it does not fit on one line.
std::string draw_help_box(const std::string& text, std::size_t width = 64);

// What the game's movies show now. `available` is false where this build of the stand-in game
// records no movie calls; `view` is empty while the menu is hidden or was never shown.
struct MenuOnScreen {
    bool available = false;
    std::optional<MenuView> view;
    std::string problem; // a "root.mirel_set" call that could not be read
};
MenuOnScreen menu_on_screen(const game::GameModel& model);

// One image the image scenes show: the latest "root.mirel_images" of a scene still in the game.
struct ImageOnScreen {
    std::string name;
    double x = 0, y = 0, width = 0, height = 0;
    std::string scene; // "mirel_images_0": which mod's scene
};
struct ImagesOnScreen {
    bool available = false; // as for the menu
    std::vector<ImageOnScreen> images;
};
ImagesOnScreen images_on_screen(const game::GameModel& model);
// The images of one "root.mirel_images" text; lines the movie would skip are skipped.
std::vector<ImageOnScreen> images_from_text(const std::string& text, const std::string& scene);

} // namespace sim::scenario
