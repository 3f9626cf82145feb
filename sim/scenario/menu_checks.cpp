#include "scenario/menu_checks.h"

namespace sim::scenario {
namespace {

std::string quoted(const std::string& s) {
    return "\"" + s + "\"";
}

} // namespace

Problem check_menu(const MenuOnScreen& screen, const ExpectMenu& e) {
    if (!screen.available)
        return "this build of the stand-in game records no movie calls: no menu to look at";
    if (!screen.problem.empty()) return screen.problem;
    using W = ExpectMenu::What;
    if (e.what == W::closed) return screen.view ? Problem("the menu is open") : std::nullopt;
    if (!screen.view) return "the menu is not on screen";
    const MenuView& v = *screen.view;
    const MenuViewRow* selected =
        v.selected >= 0 && std::size_t(v.selected) < v.rows.size() ? &v.rows[v.selected] : nullptr;
    switch (e.what) {
    case W::open:
        return std::nullopt;
    case W::title:
        return v.title == e.text ? std::nullopt : Problem("the menu's title is " + quoted(v.title));
    case W::selected:
        if (!selected) return "no row is selected";
        return selected->label == e.text
                   ? std::nullopt
                   : Problem("the selected row is " + quoted(selected->label));
    case W::row:
        for (const MenuViewRow& row : v.rows)
            if (row.label == e.text)
                return row.value == e.value
                           ? std::nullopt
                           : Problem("row " + quoted(e.text) + " shows " + quoted(row.value));
        return "no visible row " + quoted(e.text);
    case W::contains:
        return draw_menu(v).find(e.text) != std::string::npos
                   ? std::nullopt
                   : Problem("the menu shows no " + quoted(e.text));
    case W::help:
        return v.help == e.text ? std::nullopt : Problem("the help text is " + quoted(v.help));
    case W::position:
        return v.position == e.text ? std::nullopt
                                    : Problem("the position is " + quoted(v.position));
    case W::closed:
        break;
    }
    return std::nullopt;
}

} // namespace sim::scenario
