// What durvik's menu does when the player uses it, through its menu source inside a running
// module and against the stand-in game: picks with their writes, stored choices and
// notifications, the weight given back to the game, the three switches, Max All, and every
// other event left alone.
#include "module_fixture.h"

#include "durvik/choices.h"
#include "durvik/menu_source.h"
#include "durvik/script_functions.h"
#include "engine/game_functions.h"
#include "game/image.h"
#include "mirel/mod.h"

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace mirel::testing {
namespace {

namespace game = sim::game;
using durvik::Attribute;
using Kind = MenuEvent::Kind;

// The menu's handlers need a mod context: this mod lends its own to whatever step a test runs.
std::function<void(ModContext&)> g_step;

void lender_setup(ModDefinition& mod) {
    // The menu finds durvik's state through the context, as in durvik itself.
    mod.make_state<durvik::ModState>();
    durvik::script::declare(mod);
    mod.add_action("step", [](ModContext& ctx) -> Status {
        if (g_step) g_step(ctx);
        return {};
    });
}
constexpr ModEntry lender_mod = {"lender", "1.0", &lender_setup};

// Root rows of the attributes, in the fixed order.
constexpr u32 muscle_row = 4;
constexpr u32 weight_row = 5;
constexpr u32 strength_row = 6;

std::string text(Str s) {
    return std::string(s.data(), s.size());
}

// The module is built without RTTI, so the sanitizer can't check the type behind the menu
// source's vtable; these are the calls the runtime makes.
__attribute__((no_sanitize("vptr"))) Result<Page> build_root(MenuSource& menu, ModContext& ctx) {
    return menu.build_root_page(ctx);
}
__attribute__((no_sanitize("vptr"))) Status deliver(MenuSource& menu, ModContext& ctx,
                                                    PageStack& pages, const MenuEvent& event) {
    return menu.handle_event(ctx, pages, event);
}

__attribute__((no_sanitize("vptr"))) void drop(Box<MenuSource>& menu) {
    MenuSource* source = menu.release();
    if (!source) return;
    source->~MenuSource();
    sys::release(source);
}

MenuEvent activated(u32 page, u32 row) {
    MenuEvent e;
    e.kind = Kind::Activated;
    e.page_id = page;
    e.row = row;
    return e;
}
MenuEvent toggled(u32 row, bool on) {
    MenuEvent e;
    e.kind = Kind::Toggled;
    e.page_id = 0;
    e.row = row;
    e.state = on;
    return e;
}

class DurvikMenuEventsTest : public ModuleTest {
  protected:
    const ModEntry* mod_under_test() const override { return &lender_mod; }
    void SetUp() override {
        ModuleTest::SetUp();
        g_step = {};
        mod.set_game_base(image.base());
        ped = image.add_player();
        // The module's allocator is there once the module has started.
        mod.input_call();
        in_handler([&](ModContext& ctx) { state = &ctx.state<durvik::ModState>(); });
        menu = durvik::make_fitness_menu();
    }
    void TearDown() override {
        for (const auto& e : image.model().protocol_errors) ADD_FAILURE() << e;
        g_step = {};
        pages.clear();
        drop(menu);
        mod.set_game_base(0);
        ModuleTest::TearDown();
    }

    // Runs `step` inside a handler of the running mod, on the next frame.
    void in_handler(std::function<void(ModContext&)> step) {
        bool ran = false;
        g_step = [&](ModContext& ctx) {
            ran = true;
            step(ctx);
        };
        ASSERT_EQ(mod.queue_action("step"), module::queued);
        mod.frame(50);
        g_step = {};
        ASSERT_TRUE(ran) << "the step did not run";
    }
    void open() {
        in_handler([&](ModContext& ctx) {
            Result<Page> root = build_root(*menu, ctx);
            ASSERT_TRUE(root.ok());
            pages.reset_to(root.take());
        });
    }
    void send(const MenuEvent& event) {
        in_handler([&](ModContext& ctx) { EXPECT_TRUE(deliver(*menu, ctx, pages, event).ok()); });
    }
    std::optional<i64> stored_int(const char* key) {
        std::optional<i64> out;
        in_handler([&](ModContext& ctx) {
            if (Optional<i64> v = ctx.store().get_int(Str::from_cstr(key))) out = v.value();
        });
        return out;
    }
    std::optional<bool> stored_bool(const char* key) {
        std::optional<bool> out;
        in_handler([&](ModContext& ctx) {
            if (Optional<bool> v = ctx.store().get_bool(Str::from_cstr(key))) out = v.value();
        });
        return out;
    }
    int logged(const std::string& line) const {
        int n = 0;
        for (const auto& l : log_messages()) n += l == line;
        return n;
    }
    std::vector<std::string>& notifications() { return image.model().notifications; }
    game::Entity& player() { return *image.model().entity_at(ped); }
    std::string value(usize page, usize row) { return text(pages.at(page).rows[row].value); }

    game::GameImage image;
    u64 ped = 0;
    durvik::ModState* state = nullptr;
    Box<MenuSource> menu;
    PageStack pages;
};

TEST_F(DurvikMenuEventsTest, PickingALevelAppliesStoresNotifiesAndKeepsThePickerOpen) {
    open();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(text(pages.top().title), "Durvik");
    send(activated(0, strength_row));
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages.top().id, 1u);
    EXPECT_EQ(text(pages.top().title), "Strength (melee) (100% | Rank 0 | Pts 0)");
    EXPECT_EQ(pages.top().selected, 10u);
    EXPECT_EQ(value(1, 10), "selected");

    pages.top().selected = 8; // the player moves down to 80%
    send(activated(1, 8));
    EXPECT_EQ(state->slider(Attribute::strength), 80);
    EXPECT_EQ(state->chosen, durvik::bit(Attribute::strength));
    EXPECT_EQ(state->pending, 0); // the game took it
    EXPECT_EQ(player().rank[32], 80);
    EXPECT_EQ(player().rank[2], 20);
    EXPECT_EQ(logged("durvik: Strength (melee) attr=32 (80% -> target=80): rank Some(0)->Some(80), "
                     "char_pts Some(0)->Some(80)"),
              1);
    EXPECT_EQ(notifications(), std::vector<std::string>{"Strength (melee): 80%"});
    EXPECT_EQ(stored_int("durvik.strength"), 80);
    EXPECT_EQ(stored_int("durvik.chosen"), 1);
    EXPECT_EQ(stored_int("durvik.muscle"), 100);
    EXPECT_EQ(stored_int("durvik.weight"), std::nullopt);
    EXPECT_EQ(stored_bool("durvik.lock_stats"), false);

    // The same picker, now showing the new level.
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages.top().id, 1u);
    EXPECT_EQ(text(pages.top().title), "Strength (melee) (80% | Rank 80 | Pts 80)");
    EXPECT_EQ(pages.top().selected, 8u);
    EXPECT_EQ(value(1, 8), "selected");
    EXPECT_EQ(value(1, 10), "");
    // Going back shows the new level on the root page too.
    EXPECT_EQ(value(0, strength_row), "80% | 80/100");
    EXPECT_EQ(state->picker_attribute, u8(Attribute::strength));
}

TEST_F(DurvikMenuEventsTest, AHandEditedLevelOpensItsPickerOnTheTopRowWithNothingSelected) {
    sim::make_directory(game_path("mods"));
    sim::make_directory(game_path("mods/lender"));
    sim::write_text_file(game_path("mods/lender/store.txt"),
                         "# Mirel store 1\ndurvik.strength\t55\n");
    in_handler([&](ModContext& ctx) { durvik::load_choices(*state, ctx); });
    open();
    EXPECT_EQ(value(0, strength_row), "55% | 0/100");
    EXPECT_EQ(value(0, muscle_row), "55% | 0/100"); // the muscle follows the strength
    send(activated(0, strength_row));
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(text(pages.top().title), "Strength (melee) (55% | Rank 0 | Pts 0)");
    EXPECT_EQ(pages.top().selected, 10u);
    EXPECT_EQ(pages.top().scroll, 1u);
    for (usize r = 0; r < pages.top().rows.size(); ++r) EXPECT_EQ(value(1, r), "") << r;
}

TEST_F(DurvikMenuEventsTest, APickTheGameRefusesIsPutBackFromTheNextPassOn) {
    image.model().refuse_attribute_writes = true;
    state->retry_ticks = 9;
    state->tries = 7;
    open();
    send(activated(0, strength_row));
    send(activated(1, 4));
    EXPECT_EQ(state->pending, durvik::bit(Attribute::strength));
    EXPECT_EQ(state->retry_ticks, 0);
    EXPECT_EQ(state->tries, 0);
    EXPECT_EQ(text(pages.top().title), "Strength (melee) (40% applying… | Rank 0 | Pts 0)");
    EXPECT_EQ(value(0, strength_row), "40% applying… | 0/100");
    EXPECT_EQ(notifications(), std::vector<std::string>{"Strength (melee): 40%"});
}

TEST_F(DurvikMenuEventsTest, AChosenWeightGoesBackToTheGame) {
    open();
    EXPECT_EQ(value(0, weight_row), "game | 0/100");
    send(activated(0, weight_row));
    ASSERT_EQ(pages.top().rows.size(), 12u);
    EXPECT_EQ(pages.top().selected, 11u);
    pages.top().selected = 3;
    send(activated(1, 3));
    EXPECT_TRUE(state->weight_set);
    EXPECT_EQ(state->chosen, durvik::bit(Attribute::weight));
    EXPECT_EQ(player().rank[14], 30);
    EXPECT_EQ(stored_int("durvik.weight"), 30);
    EXPECT_EQ(value(1, 3), "selected");
    EXPECT_EQ(value(1, 11), "");
    EXPECT_EQ(value(0, weight_row), "30% | 30/100");

    // Still being put back when the player gives it to the game: the put-back drops it now.
    state->pending = durvik::bit(Attribute::weight) | durvik::bit(Attribute::strength);
    state->chosen |= durvik::bit(Attribute::strength);
    pages.top().selected = 11;
    send(activated(1, 11));
    EXPECT_FALSE(state->weight_set);
    EXPECT_EQ(state->chosen, durvik::bit(Attribute::strength));
    EXPECT_EQ(state->pending, durvik::bit(Attribute::strength));
    EXPECT_EQ(stored_int("durvik.weight"), std::nullopt);
    EXPECT_EQ(stored_int("durvik.chosen"), 1);
    EXPECT_EQ(player().rank[14], 30); // the game's weight keeps what it holds
    EXPECT_EQ(notifications(), (std::vector<std::string>{"Body: Weight: 30%",
                                                         "Body: Weight: the game decides again"}));
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(value(1, 11), "selected");
    EXPECT_EQ(value(1, 3), "");
    EXPECT_EQ(pages.top().selected, 11u);
    EXPECT_EQ(value(0, weight_row), "game | 30/100");
}

// After a pick the picker is built again; the player sees it as a freshly opened one, not
// scrolled where the way to the picked row left it.
TEST_F(DurvikMenuEventsTest, ThePickerRebuiltAfterAPickTakesAFreshSelectionAndScroll) {
    struct Case {
        const char* way;
        u32 root_row;
        u32 scroll_on_opening;
        u32 picked;
    };
    const Case cases[] = {
        {"weight: from \"Don't change\" at the bottom up to 30%", weight_row, 2, 3},
        {"strength: from 100% up to 10%", strength_row, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        open();
        send(activated(0, c.root_row));
        ASSERT_EQ(pages.size(), 2u);
        ASSERT_EQ(pages.top().scroll, c.scroll_on_opening);
        // The player moves up to the row; the window stays put as long as the row is in it.
        pages.top().selected = c.picked;
        pages.top().follow_selection();
        ASSERT_EQ(pages.top().scroll, c.scroll_on_opening);
        send(activated(1, c.picked));
        ASSERT_EQ(pages.size(), 2u);
        EXPECT_EQ(pages.top().selected, c.picked);
        EXPECT_EQ(pages.top().scroll, 0u);
        EXPECT_EQ(value(1, c.picked), "selected");
    }
}

TEST_F(DurvikMenuEventsTest, InfiniteFocusSetsTheMetersUpWhenSwitchedOn) {
    open();
    pages.top().selected = 1;
    send(toggled(1, true));
    EXPECT_TRUE(state->infinite_focus);
    for (const auto& meter : player().meters) {
        EXPECT_TRUE(meter.unlocked);
        EXPECT_EQ(meter.level, 2);
        EXPECT_EQ(meter.fill, 1.0f);
    }
    EXPECT_EQ(stored_bool("durvik.infinite_focus"), true);
    // Rebuilt where the player is, with the meter it now shows.
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages.top().selected, 1u);
    EXPECT_EQ(pages.top().rows[1].kind, RowKind::SwitchOn);
    EXPECT_EQ(value(0, 1), "100%");

    // Off writes nothing: the meters drain as the game decides.
    player().meters[0].fill = 0.3f;
    const int fills = player().meters[0].fills;
    send(toggled(1, false));
    EXPECT_FALSE(state->infinite_focus);
    EXPECT_EQ(player().meters[0].fills, fills);
    EXPECT_EQ(stored_bool("durvik.infinite_focus"), false);
    EXPECT_EQ(pages.top().rows[1].kind, RowKind::SwitchOff);
    EXPECT_EQ(value(0, 1), "30%");
    EXPECT_EQ(notifications(), (std::vector<std::string>{"Infinite Focus / Special Ability: ON",
                                                         "Infinite Focus / Special Ability: OFF"}));
}

TEST_F(DurvikMenuEventsTest, InfiniteStaminaStartsAtOnceAndGivesTheGameItsOwnWhenOff) {
    open();
    player().stamina = 40.0f;
    send(toggled(2, true));
    // No timer runs in this mod: the upkeep ran from the switch itself.
    EXPECT_TRUE(player().flags[stamina_ped_flag]);
    EXPECT_EQ(player().stamina_drain, 0.0f);
    EXPECT_EQ(player().stamina_recharge, 10.0f);
    EXPECT_EQ(player().stamina, 100.0f);
    EXPECT_EQ(stored_bool("durvik.infinite_stamina"), true);
    EXPECT_EQ(pages.top().rows[2].kind, RowKind::SwitchOn);

    send(toggled(2, false));
    EXPECT_FALSE(player().flags[stamina_ped_flag]);
    EXPECT_EQ(player().stamina_drain, 1.0f);
    EXPECT_EQ(player().stamina_recharge, 1.0f);
    EXPECT_EQ(stored_bool("durvik.infinite_stamina"), false);
    EXPECT_EQ(pages.top().rows[2].kind, RowKind::SwitchOff);
    EXPECT_EQ(notifications(),
              (std::vector<std::string>{"Infinite Stamina: ON", "Infinite Stamina: OFF"}));
}

TEST_F(DurvikMenuEventsTest, SwitchingStaminaOffWithoutAPlayerChangesNothingInTheGame) {
    open();
    send(toggled(2, true));
    image.set_player(0);
    send(toggled(2, false));
    EXPECT_TRUE(player().flags[stamina_ped_flag]);
    EXPECT_EQ(player().stamina_drain, 0.0f);
    EXPECT_EQ(stored_bool("durvik.infinite_stamina"), false);
    EXPECT_EQ(notifications().back(), "Infinite Stamina: OFF");
}

TEST_F(DurvikMenuEventsTest, TheLockChoosesEveryValueAndPutsThemBackQuietly) {
    state->sliders[u8(Attribute::strength)] = 60;
    open();
    pages.top().selected = 3;
    send(toggled(3, true));
    EXPECT_TRUE(state->lock);
    EXPECT_EQ(state->chosen, durvik::all_attributes);
    EXPECT_EQ(player().rank[32], 60);
    EXPECT_EQ(player().rank[14], 0); // the weight stays the game's
    EXPECT_EQ(logged("durvik: Lock on: putting your values back (stats 0x3FF)"), 1);
    EXPECT_EQ(state->retry_ticks, 14);
    EXPECT_TRUE(notifications().empty());
    EXPECT_EQ(stored_bool("durvik.lock_stats"), true);
    EXPECT_EQ(stored_int("durvik.chosen"), 2047);
    EXPECT_EQ(pages.top().selected, 3u);
    EXPECT_EQ(pages.top().rows[3].kind, RowKind::SwitchOn);
    EXPECT_EQ(value(0, strength_row), "60% applying… | 60/100");
    EXPECT_EQ(value(0, weight_row), "game | 0/100");

    send(toggled(3, false));
    EXPECT_FALSE(state->lock);
    EXPECT_EQ(state->chosen, durvik::all_attributes); // the choices stay chosen
    EXPECT_EQ(stored_bool("durvik.lock_stats"), false);
    EXPECT_EQ(pages.top().rows[3].kind, RowKind::SwitchOff);
    EXPECT_TRUE(notifications().empty());
    EXPECT_EQ(logged("durvik: Lock on: putting your values back (stats 0x3FF)"), 1);
}

TEST_F(DurvikMenuEventsTest, MaxAllFromTheMenu) {
    state->sliders[u8(Attribute::lung)] = 0;
    state->sliders[u8(Attribute::weight)] = 30;
    open();
    send(activated(0, 0));
    EXPECT_EQ(state->slider(Attribute::lung), 100);
    EXPECT_EQ(state->slider(Attribute::weight), 30);
    EXPECT_EQ(player().rank[32], 100);
    EXPECT_EQ(player().rank[29], 100);
    EXPECT_EQ(player().lung_capacity, 1000.0f);
    EXPECT_EQ(notifications(),
              std::vector<std::string>{"All Fitness Stats & Focus maxed to 100%!"});
    EXPECT_EQ(stored_int("durvik.lung"), 100);
    EXPECT_EQ(stored_int("durvik.chosen"), 2047);
    EXPECT_EQ(stored_int("durvik.weight"), std::nullopt);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(value(0, 1), "100%"); // the meters were filled
    EXPECT_EQ(value(0, muscle_row), "100% applying… | 100/100");
    EXPECT_EQ(value(0, weight_row), "game | 0/100");
}

TEST_F(DurvikMenuEventsTest, EveryOtherEventIsLeftAlone) {
    open();
    send(activated(0, strength_row)); // a Strength picker on top
    notifications().clear();
    auto event = [](Kind kind, u32 page, u32 row, bool on = true) {
        MenuEvent e;
        e.kind = kind;
        e.page_id = page;
        e.row = row;
        e.state = on;
        e.right = on;
        return e;
    };
    const MenuEvent ignored[] = {
        event(Kind::Closed, 0, 0), event(Kind::Highlighted, 1, 3), event(Kind::Adjusted, 1, 0),
        event(Kind::Popped, 1, 0), event(Kind::SearchChanged, 0, 0),
        // Switch rows are toggled, never activated; the rest are never toggled.
        event(Kind::Activated, 0, 1), event(Kind::Activated, 0, 3), event(Kind::Toggled, 0, 0),
        event(Kind::Toggled, 0, strength_row), event(Kind::Toggled, 1, 3),
        // Past the last row of either page.
        event(Kind::Activated, 0, 15), event(Kind::Activated, 0, 0xFFFFFFFF),
        event(Kind::Activated, 1, 11), // the game's own weight, on the Strength picker
        event(Kind::Activated, 1, 12), event(Kind::Activated, 7, 0), // a page this menu never made
    };
    for (const MenuEvent& e : ignored) send(e);
    EXPECT_EQ(pages.size(), 2u);
    EXPECT_EQ(text(pages.top().title), "Strength (melee) (100% | Rank 0 | Pts 0)");
    EXPECT_TRUE(notifications().empty());
    EXPECT_EQ(state->chosen, 0);
    EXPECT_FALSE(state->infinite_focus || state->infinite_stamina || state->lock);
    EXPECT_EQ(player().rank[32], 0);
    EXPECT_EQ(stored_int("durvik.chosen"), std::nullopt);
    EXPECT_EQ(state->picker_attribute, u8(Attribute::strength));
}

} // namespace
} // namespace mirel::testing
