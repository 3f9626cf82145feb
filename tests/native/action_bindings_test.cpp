// Registering actions and resolving their hotkeys at start-up: the warnings word for word, in
// their order, and the per-action lines.
#include "action_test_mod.h"
#include "test_menu.h"

#include "keys/names.h"

namespace mirel::testing {
namespace {

// The menus these tests add only need to exist.
MenuScript menu_script;

// Alt is fixed to false here: the `Hotkey` fields run ctrl, shift, alt, id. A row that needs the
// Alt flag writes the whole `Hotkey` out, as the "modifier alone written both ways" row does.
constexpr Hotkey key(KeyId id, bool ctrl = false, bool shift = false) {
    return Hotkey{ctrl, shift, false, id};
}
// A number outside 1 to 12 gives `keys::no_key`, not a neighbouring key, so `f(20)` or `f(0)` is a
// handy way to hand a registration an id it must refuse.
constexpr KeyId f(u32 n) {
    return keys::function_key(n);
}

// One registration to make in the set-up. With `menu` true the test calls `add_menu` and ignores
// `name` and `defaults`.
struct Registration {
    std::string name;
    // At most three: the switch in the test passes on only the first three, so a fourth would be
    // lost silently.
    std::vector<Hotkey> defaults;
    bool menu = false;
};

// One start-up from a clean state and the complete log excerpt it must produce.
struct Case {
    const char* what;
    std::vector<Registration> registrations;
    // Empty means that no file is written at all, which is not the same case as a file with an
    // empty `[keys]` value.
    std::string config; // mirel.toml
    // Given to `connect`. With 2, an unknown name in `[keys]` draws no warning, since it may
    // belong to the other mod; 0 is treated like 1.
    std::uint16_t mod_count;
    // Compared as a whole, so a missing, additional or reordered line fails the row.
    std::vector<std::string> lines;
};

// It has no name because the module picks one: `menu` for the first and `menu_2` for the second.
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
        // Matching takes a modifier alone as its own flag set; so do the share check and the
        // duplicates, whichever way the mod wrote it.
        {"a modifier alone shares a hotkey with the same written with its flag",
         {{"a", {keys::plain(keys::key_ctrl)}}, {"b", {key(keys::key_ctrl, true)}}},
         "",
         1,
         {"config: `a` and `b` share a hotkey; both will run", "action `a` on Ctrl",
          "action `b` on Ctrl"}},
        {"a modifier alone shares a hotkey with the same key in [keys]",
         {{"a", {keys::plain(keys::key_shift)}}, menu},
         "[keys]\nmenu = Shift\n",
         1,
         {"config: `a` and `menu` share a hotkey; both will run", "action `a` on Shift",
          "action `menu` on Shift"}},
        {"a modifier alone written both ways is one binding",
         {{"a",
           {keys::plain(keys::key_alt), key(f(5)), Hotkey{false, false, true, keys::key_alt}}}},
         "",
         1,
         {"action `a` on Alt, F5"}},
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

// Each row is a start-up of its own, so the state, the game directory and the connection are all
// set up again before the input call that starts the mod.
TEST_F(ActionBindingsTest, WarningsAndActionLinesAtStartUp) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.what);
        module::recreate_state_for_tests(mod_under_test());
        // Removes the `mirel.toml` of the row before; without this, a row with an empty `config`
        // would start with that row's bindings.
        sim::remove_game_dir(host().game_dir());
        sim::make_directory(host().game_dir());
        // Must be written before `input_call`, because start-up reads the configuration there.
        if (!c.config.empty()) sim::write_text_file(game_path("mirel.toml"), c.config);
        mod.connect(0, c.mod_count);
        // Defaults go through the list a mod author writes.
        set_up_with([&c](ModDefinition& def) {
            // Registration order matters: it decides the order of the action lines and which of
            // two equal names is kept.
            for (const Registration& r : c.registrations) {
                if (r.menu) {
                    EXPECT_TRUE(def.add_menu(scripted_menu(menu_script)));
                    continue;
                }
                Str name(r.name.data(), r.name.size());
                // A braced list has its length fixed in the source, so each number of defaults
                // needs a call of its own.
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
        // The first input call is the start-up: it runs the set-up above, while `c` is still in
        // scope, and writes the lines compared next.
        mod.input_call();
        EXPECT_EQ(binding_lines(), c.lines);
    }
}

// The handler of a refused registration must be destroyed at once and exactly once, and the name
// must go on running the first handler.
TEST_F(ActionBindingsTest, TheFirstRegistrationKeepsItsHandlerAndTheSecondIsDestroyed) {
    // Static because a local class and a lambda without captures cannot use an ordinary local
    // variable. It is reset by hand since its value would survive a repeated run of the test.
    static int destroyed;
    destroyed = 0;
    // Counts the death of the value, not of its moved-from shells. Declaring the move constructor
    // removes the copy constructor, so a handler holding one can only be moved.
    struct Counted {
        bool armed = true;
        Counted() = default;
        // Passes the armed flag on: however often the closure moves on its way into the
        // registration, only the last holder adds to `destroyed`.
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
    // Queued by name, so the result depends on which handler owns `x` and not on a hotkey.
    EXPECT_EQ(mod.queue_action("x"), module::queued);
    mod.frame();
    EXPECT_EQ(runs(), std::vector<std::string>{"first"});
}

// A default hotkey whose key the table does not have is dropped with a warning; the action
// keeps the rest and the mod runs.
TEST_F(ActionBindingsTest, ABadDefaultHotkeyIsAWarningAndTheModRuns) {
    // The Windows virtual-key code of F5, which the fake keyboard takes; it is a different
    // numbering from the `KeyId` that `f(5)` returns.
    constexpr std::uint8_t vk_f5 = 0x74;
    struct BadDefault {
        const char* what;
        std::vector<Hotkey> defaults;
        std::vector<std::string> lines;
        // Whether a good default survived next to the bad one, so that pressing F5 still runs the
        // action.
        bool f5_fires;
    };
    const BadDefault cases[] = {
        {"key id 99 before a good one",
         {key(99), key(f(5))},
         {"config: action `x`: default hotkey with key id 99 is not a key; dropped",
          "action `x` on F5"},
         true},
        {"key id 86, one past the table, with Ctrl",
         {key(f(5)), key(86, true)},
         {"config: action `x`: default hotkey with key id 86 is not a key; dropped",
          "action `x` on F5"},
         true},
        {"F20",
         {key(f(20))},
         {"config: action `x`: default hotkey with key id 255 is not a key; dropped",
          "action `x` (unbound)"},
         false},
        {"F0 is not Numpad Divide and F13 not Comma",
         {key(f(0)), key(f(13))},
         {"config: action `x`: default hotkey with key id 255 is not a key; dropped",
          "config: action `x`: default hotkey with key id 255 is not a key; dropped",
          "action `x` (unbound)"},
         false},
    };
    for (const BadDefault& c : cases) {
        SCOPED_TRACE(c.what);
        module::recreate_state_for_tests(mod_under_test());
        // The recorded runs live outside the module state, so recreating that state does not empty
        // them.
        runs().clear();
        set_up_with([&c](ModDefinition& def) {
            // The rows have one or two defaults; a row with three would lose its last one here.
            if (c.defaults.size() == 1)
                def.add_action("x", {c.defaults[0]}, recorder("x"));
            else
                def.add_action("x", {c.defaults[0], c.defaults[1]}, recorder("x"));
        });
        mod.input_call();
        EXPECT_EQ(binding_lines(), c.lines);
        // F5 is down for one tick and up in the next, which must count as one press and therefore
        // one run.
        frame_with_keys({vk_f5});
        frame_with_keys({});
        EXPECT_EQ(runs().size(), c.f5_fires ? 1u : 0u);
        // An action that lost all its defaults can still be queued by name. The total is then 2
        // where F5 also ran it (1 + 1) and 1 where it did not (0 + 1).
        EXPECT_EQ(mod.queue_action("x"), module::queued);
        mod.frame();
        EXPECT_EQ(runs().size(), c.f5_fires ? 2u : 1u);
    }
}

TEST(FunctionKeys, OnlyTheTwelveOfTheTable) {
    for (u32 n = 1; n <= 12; ++n) {
        SCOPED_TRACE(n);
        Str name = keys::key_name(keys::function_key(n));
        EXPECT_EQ(std::string(name.data(), name.size()), "F" + std::to_string(n));
    }
    // Both edges of the range, 0 and 13, and numbers far beyond it, up to the largest `u32`, must
    // give `no_key` instead of wrapping round to a real key.
    for (u32 n : {0u, 13u, 20u, 255u, 0xFFFFFFFFu})
        EXPECT_EQ(int(keys::function_key(n)), int(keys::no_key)) << n;
}

} // namespace
} // namespace mirel::testing
