// Registering actions and resolving their hotkeys at start-up: the warnings word for word, in
// their order, and the per-action lines.
#include "action_test_mod.h"
#include "test_menu.h"

#include "keys/names.h"

namespace mirel::testing {
namespace {

// The menus these tests add only need to exist.
MenuScript menu_script;

constexpr Hotkey key(KeyId id, bool ctrl = false, bool shift = false) {
    return Hotkey{ctrl, shift, false, id};
}
constexpr KeyId f(u32 n) {
    return keys::function_key(n);
}

struct Registration {
    std::string name;
    std::vector<Hotkey> defaults;
    bool menu = false;
};

struct Case {
    const char* what;
    std::vector<Registration> registrations;
    std::string config; // mirel.toml
    std::uint16_t mod_count;
    std::vector<std::string> lines;
};

const Registration menu = {"", {}, true};

std::vector<Case> cases() {
    return {
        {"malformed names",
         {{"Menu", {}}, {"a-b", {}}, {"", {}}, {"ok_2", {}}},
         "",
         1,
         {"config: action name `Menu` is not lower-case letters, digits and `_`; not registered",
          "config: action name `a-b` is not lower-case letters, digits and `_`; not registered",
          "config: action name `` is not lower-case letters, digits and `_`; not registered",
          "action `ok_2` (unbound)"}},
        {"registered twice",
         {{"x", {key(f(5))}}, {"x", {key(f(6))}}},
         "",
         1,
         {"config: action `x` registered twice; keeping the first", "action `x` on F5"}},
        {"defaults shown in order, duplicates once",
         {{"multi", {key(f(5), true, true), key(f(6)), key(f(6))}}},
         "",
         1,
         {"action `multi` on Ctrl+Shift+F5, F6"}},
        {"none in any case unbinds",
         {menu},
         "[keys]\nmenu = \" NoNe \"\n",
         1,
         {"action `menu` (unbound)"}},
        {"empty value keeps the default",
         {menu},
         "[keys]\nmenu = \"\"\n",
         1,
         {"config: `keys.menu` = : empty key binding; keeping the default",
          "action `menu` on F10"}},
        {"blank value shown as written",
         {menu},
         "[keys]\nmenu = \"   \"\n",
         1,
         {"config: `keys.menu` =    : empty key binding; keeping the default",
          "action `menu` on F10"}},
        {"F9, F9 is one binding",
         {menu},
         "[keys]\nmenu = \"F9, F9\"\n",
         1,
         {"action `menu` on F9"}},
        {"unknown name with one mod",
         {menu},
         "[keys]\nghost = F3\nmenu = F4\n",
         1,
         {"config: `keys.ghost`: no action has that name", "action `menu` on F4"}},
        {"unknown name with two mods",
         {menu},
         "[keys]\nghost = F3\nmenu = F4\n",
         2,
         {"action `menu` on F4"}},
        {"a host that gives no mod count is one mod",
         {menu},
         "[keys]\nghost = F3\n",
         0,
         {"config: `keys.ghost`: no action has that name", "action `menu` on F10"}},
        {"shared hotkeys, once per pair, in registration order",
         {{"a", {key(f(5)), key(f(7))}}, {"b", {key(f(7)), key(f(5))}}, {"c", {key(f(5), true)}}},
         "",
         1,
         {"config: `a` and `b` share a hotkey; both will run", "action `a` on F5, F7",
          "action `b` on F7, F5", "action `c` on Ctrl+F5"}},
        {"a second menu is menu_2 on F10 too",
         {menu, menu},
         "",
         1,
         {"config: `menu` and `menu_2` share a hotkey; both will run", "action `menu` on F10",
          "action `menu_2` on F10"}},
        {"configuration, then registration, then key warnings",
         {{"Bad", {}}, menu},
         "[mirel]\nmodel_wait_ms = nope\n[keys]\nmenu = Ctrl+\n",
         1,
         {"config: bad value for `mirel.model_wait_ms`: nope",
          "config: action name `Bad` is not lower-case letters, digits and `_`; not registered",
          "config: `keys.menu` = Ctrl+: unknown key name; keeping the default",
          "action `menu` on F10"}},
    };
}

class ActionBindingsTest : public ActionTest {};

TEST_F(ActionBindingsTest, WarningsAndActionLinesAtStartUp) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.what);
        module::recreate_state_for_tests(mod_under_test());
        sim::remove_game_dir(host().game_dir());
        sim::make_directory(host().game_dir());
        if (!c.config.empty()) sim::write_text_file(game_path("mirel.toml"), c.config);
        mod.connect(0, c.mod_count);
        // Defaults go through the list a mod author writes.
        set_up_with([&c](ModDefinition& def) {
            for (const Registration& r : c.registrations) {
                if (r.menu) {
                    def.add_menu(scripted_menu(menu_script));
                    continue;
                }
                Str name(r.name.data(), r.name.size());
                switch (r.defaults.size()) {
                case 0:
                    def.add_action(name, recorder(r.name));
                    break;
                case 1:
                    def.add_action(name, {r.defaults[0]}, recorder(r.name));
                    break;
                case 2:
                    def.add_action(name, {r.defaults[0], r.defaults[1]}, recorder(r.name));
                    break;
                default:
                    def.add_action(name, {r.defaults[0], r.defaults[1], r.defaults[2]},
                                   recorder(r.name));
                    break;
                }
            }
        });
        mod.input_call();
        EXPECT_EQ(binding_lines(), c.lines);
    }
}

TEST_F(ActionBindingsTest, TheFirstRegistrationKeepsItsHandlerAndTheSecondIsDestroyed) {
    static int destroyed;
    destroyed = 0;
    struct Counted {
        bool armed = true;
        Counted() = default;
        Counted(Counted&& other) noexcept : armed(other.armed) { other.armed = false; }
        ~Counted() {
            if (armed) ++destroyed;
        }
    };
    set_up_with([](ModDefinition& def) {
        def.add_action("x", recorder("first"));
        def.add_action("x", [c = Counted()](ModContext&) -> Status {
            runs().push_back("second");
            return {};
        });
        // Gone before start-up goes on, not kept until unload.
        EXPECT_EQ(destroyed, 1);
    });
    mod.input_call();
    EXPECT_EQ(mod.queue_action("x"), module::queued);
    mod.frame();
    EXPECT_EQ(runs(), std::vector<std::string>{"first"});
}

} // namespace
} // namespace mirel::testing
