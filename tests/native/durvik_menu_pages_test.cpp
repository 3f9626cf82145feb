// durvik's menu pages as built from the mod state and the stand-in game: the root page with
// its switches, the Focus meter and the attribute rows, and the value picker with its title,
// levels, selection and scroll.
#include "durvik_context_fixture.h"

#include "durvik/menu_picker.h"
#include "durvik/menu_root.h"

#include <cstring>
#include <functional>
#include <string>

namespace mirel::testing {
namespace {

namespace game = sim::game;
using durvik::Attribute;
using durvik::ModState;

// Copies by pointer and length, so the Str need not end in a null character, and the result
// compares by content in the EXPECT_EQ checks.
std::string text(Str s) {
    return std::string(s.data(), s.size());
}

// The page builders need a ModContext, which exists only while a handler of the running mod is on
// the stack. Each helper therefore does its work in a lambda passed to in_handler and hands the
// page out through a captured reference.
class DurvikMenuPagesTest : public DurvikContextTest {
  protected:
    // The lambda holds a reference to the local page, so this relies on in_handler having run the
    // step by the time it returns.
    Page root_page() {
        Page page;
        in_handler([&](ModContext& ctx) { page = durvik::root_page(*state, ctx); });
        return page;
    }
    // Writes over a page the caller already has, where root_page() makes a new one. The selection
    // and scroll of that page are thus part of the input.
    void refresh_root_page(Page& page) {
        in_handler([&](ModContext& ctx) { durvik::refresh_root_page(*state, ctx, page); });
    }
    // Building a picker also changes the state: afterwards picker_attribute holds the attribute
    // asked for.
    Page picker_page(Attribute a) {
        Page page;
        in_handler([&](ModContext& ctx) { page = durvik::picker_page(*state, ctx, a); });
        return page;
    }
};

// In the fixed order, after Max All and the three switches.
constexpr const char* attribute_labels[] = {
    "Body: Muscle",     "Body: Weight",      "Strength (melee)",
    "Cardio / Stamina", "Health / Vitality", "Focus / Special Ability",
    "Lung Capacity",    "Shooting",          "Stealth",
    "Flying",           "Driving",
};

// Reads the page twice: first with nothing changed since start(), for the fixed rows and the order
// of the labels, then with a rank set in the game, for the texts that depend on it.
TEST_F(DurvikMenuPagesTest, TheRootPageHasMaxAllTheSwitchesAndOneRowPerAttribute) {
    Page page = root_page();
    EXPECT_EQ(text(page.title), "Durvik");
    EXPECT_EQ(page.id, 0u);
    EXPECT_FALSE(page.has_search);
    EXPECT_FALSE(page.notify);
    // One Max All row, three switches and eleven attributes make 15. The assertion ends the test
    // on a mismatch, before the loops below index the rows.
    ASSERT_EQ(page.rows.size(), 15u);

    struct Fixed {
        const char* label;
        RowKind kind;
        const char* value;
        const char* help;
    };
    const Fixed fixed[] = {
        {"Max All Fitness Stats (1-Click)", RowKind::Button, "100%",
         "Sets every stat below to 100% (Body: Weight excepted) and fills the Focus meter."},
        {"Infinite Focus / Special Ability", RowKind::SwitchOff, "0%",
         "Continuously fills and unlocks Special Ability / Focus meter"},
        {"Infinite Stamina (Zero Depletion)", RowKind::SwitchOff, "",
         "Disables stamina drain and sets recharge multiplier to 10.0x"},
        {"Keep Custom Stat Levels Locked", RowKind::SwitchOff, "",
         "Every 3 seconds, puts your slider values back if the game changed them (training, "
         "eating, missions). Off: the values you picked are still put back after every load, "
         "but the game may change them while you play."},
    };
    for (usize r = 0; r < 4; ++r) {
        EXPECT_EQ(text(page.rows[r].label), fixed[r].label) << r;
        EXPECT_EQ(page.rows[r].kind, fixed[r].kind) << r;
        EXPECT_EQ(text(page.rows[r].value), fixed[r].value) << r;
        EXPECT_EQ(text(page.rows[r].help), fixed[r].help) << r;
    }
    // Attribute rows start after the four fixed ones, so row 4 takes label 0 and row 14 takes
    // label 10, the last.
    for (usize r = 4; r < 15; ++r) {
        EXPECT_EQ(text(page.rows[r].label), attribute_labels[r - 4]) << r;
        EXPECT_EQ(page.rows[r].kind, RowKind::Submenu) << r;
    }

    // The attribute's help, then what the game holds now, long and short.
    ped_state().rank[32] = 70;
    // A page keeps the texts it was built with, so the new rank shows only after a rebuild. Row 6
    // is Strength: 100% is the level chosen in the mod, 70/100 is the rank the game holds.
    page = root_page();
    EXPECT_EQ(text(page.rows[6].value), "100% | 70/100");
    EXPECT_EQ(text(page.rows[6].help),
              "Melee stamina and strength: how long you can fight and how hard you hit. Does not "
              "change the body; use Body: Muscle for that. Game now: character attribute #32 "
              "rank 70/100.");
    // Row 12 is label 8, Stealth, which has no character attribute to read. The level is still
    // shown, with "no game stat" in place of a rank.
    EXPECT_EQ(text(page.rows[12].value), "100% | no game stat");
    EXPECT_EQ(text(page.rows[12].help),
              "Stealth skill, if this game version has a stat for it (see 'Game now'). Game now: "
              "this game has no stat for it that the mod can read or set, so this slider changes "
              "nothing you can check.");
}

// Each case changes one part of the state or the game and checks the value and kind of a single
// root row.
TEST_F(DurvikMenuPagesTest, RootRowsFollowTheStateAndTheGame) {
    struct Case {
        const char* what;
        int skip; // a native the game lacks
        // Runs after the restart and before the page is built. The image is passed as well because
        // taking the player away is done on it, not on the entity.
        std::function<void(ModState&, game::Entity&, sim::game::GameImage&)> set_up;
        usize row;
        const char* value;
        RowKind kind;
    };
    const auto none = [](ModState&, game::Entity&, game::GameImage&) {};
    // For the meter rows the fill is a fraction shown as a whole percentage: 0.425 gives 43%, so
    // it is rounded and not cut to 42, and 1.5 is held at 100%. "--" means that no fill could be
    // read, which differs from an empty meter's 0%.
    const Case cases[] = {
        {"meter", no_skip,
         [](ModState&, game::Entity& p, game::GameImage&) { p.meters[0].fill = 0.85f; }, 1, "85%",
         RowKind::SwitchOff},
        {"meter rounds", no_skip,
         [](ModState&, game::Entity& p, game::GameImage&) { p.meters[0].fill = 0.425f; }, 1, "43%",
         RowKind::SwitchOff},
        {"meter in use, focus on", no_skip,
         [](ModState& s, game::Entity& p, game::GameImage&) {
             // Two sources meet in this row: the switch kind comes from infinite_focus in the
             // state, while "ACT" comes from the meter being active in the game.
             s.infinite_focus = true;
             p.meters[0].fill = 1.0f;
             p.meters[0].active = true;
         },
         1, "100% ACT", RowKind::SwitchOn},
        {"meter over full", no_skip,
         [](ModState&, game::Entity& p, game::GameImage&) { p.meters[0].fill = 1.5f; }, 1, "100%",
         RowKind::SwitchOff},
        {"only the first meter counts", no_skip,
         [](ModState&, game::Entity& p, game::GameImage&) {
             // The second meter is both fuller and active, so reading it by mistake would show as
             // 90% or as an added "ACT".
             p.meters[0].fill = 0.2f;
             p.meters[1].fill = 0.9f;
             p.meters[1].active = true;
         },
         1, "20%", RowKind::SwitchOff},
        {"no player", no_skip,
         [](ModState&, game::Entity&, game::GameImage& i) { i.set_player(0); }, 1, "--",
         RowKind::SwitchOff},
        {"no meter function", game_index(durvik::script::ability_meter),
         [](ModState&, game::Entity& p, game::GameImage&) { p.meters[0].fill = 0.5f; }, 1, "--",
         RowKind::SwitchOff},
        {"no in-use function", game_index(durvik::script::ability_active),
         [](ModState&, game::Entity& p, game::GameImage&) {
             // The meter is active, but without the function that tells so the row leaves out
             // "ACT" and still shows the fill.
             p.meters[0].fill = 0.5f;
             p.meters[0].active = true;
         },
         1, "50%", RowKind::SwitchOff},
        {"stamina on", no_skip,
         [](ModState& s, game::Entity&, game::GameImage&) { s.infinite_stamina = true; }, 2, "",
         RowKind::SwitchOn},
        {"lock on", no_skip, [](ModState& s, game::Entity&, game::GameImage&) { s.lock = true; }, 3,
         "", RowKind::SwitchOn},
        {"pending", no_skip,
         [](ModState& s, game::Entity&, game::GameImage&) {
             // The row shows the chosen 60 next to the game's 0, and the pending bit adds
             // "applying…" between them.
             s.sliders[u8(Attribute::strength)] = 60;
             s.pending = durvik::bit(Attribute::strength);
         },
         6, "60% applying… | 0/100", RowKind::Submenu},
        {"weight left to the game", no_skip, none, 5, "game | 0/100", RowKind::Submenu},
        {"weight chosen", no_skip,
         [](ModState& s, game::Entity&, game::GameImage&) {
             // Both fields are needed: the slider's 30 reaches the row only with weight_set on.
             // Otherwise the row reads "game", as in the case before.
             s.weight_set = true;
             s.sliders[u8(Attribute::weight)] = 30;
         },
         5, "30% | 0/100", RowKind::Submenu},
        {"weight chosen and pending", no_skip,
         [](ModState& s, game::Entity&, game::GameImage&) {
             s.weight_set = true;
             s.sliders[u8(Attribute::weight)] = 30;
             s.pending = durvik::bit(Attribute::weight);
         },
         5, "30% applying… | 0/100", RowKind::Submenu},
        {"no player: no rank", no_skip,
         [](ModState&, game::Entity&, game::GameImage& i) { i.set_player(0); }, 6,
         "100% | no game stat", RowKind::Submenu},
    };
    for (const Case& c : cases) {
        // Replaces the module, the state and the game, so no case sees what an earlier one
        // changed. The state, entity and image must be fetched after this call, as the next line
        // does.
        start_without(c.skip);
        c.set_up(*state, ped_state(), *image);
        Page page = root_page();
        ASSERT_EQ(page.rows.size(), 15u) << c.what;
        EXPECT_EQ(text(page.rows[c.row].value), c.value) << c.what;
        EXPECT_EQ(page.rows[c.row].kind, c.kind) << c.what;
    }
}

// The root page written over a shown page keeps nothing of what that page held: longer texts,
// other kinds, more or fewer rows; only the selection stays, within the rows.
TEST_F(DurvikMenuPagesTest, TheRootPageRewrittenOverAShownOneIsTheFreshPage) {
    // Moves the expected page away from its defaults: a switch that is on, a row with "applying…"
    // and a rank of 70. A rewrite that put back only default texts would then differ from it.
    state->infinite_focus = true;
    state->pending = durvik::bit(Attribute::cardio);
    ped_state().rank[32] = 70;
    const Page fresh = root_page();
    ASSERT_EQ(fresh.rows.size(), 15u);

    struct Case {
        const char* what;
        usize rows;
        u32 selected;
        // The expected scrolls fit a window of ten rows: selection 12 is the last visible row when
        // the window starts at 3. In the last case selection 20 is cut to 14, the last of 15 rows,
        // and the window starts at 14 - 9 = 5.
        u32 selected_after;
        u32 scroll_after;
    };
    const Case cases[] = {
        {"no rows", 0, 0, 0, 0},
        {"fewer rows", 3, 2, 2, 0},
        {"as many rows, scrolled", 15, 12, 12, 3},
        {"more rows, selection past the root page's", 22, 20, 14, 5},
    };
    // Longer than the root page texts spelled out in these tests, so a text overwritten without
    // being shortened would keep a tail of x.
    const std::string stale(300, 'x');
    for (const Case& c : cases) {
        Page shown = Page::make(Str(stale.data(), stale.size()), {});
        for (usize i = 0; i < c.rows; ++i) {
            // SwitchOn is the kind of just one row on the expected page, Infinite Focus, so a kind
            // left over on another row is noticed.
            Row row = Row::make(Str(stale.data(), stale.size()), RowKind::SwitchOn);
            row.set_value(Str(stale.data(), stale.size()));
            row.set_help(Str(stale.data(), stale.size()));
            shown.rows.push(std::move(row));
        }
        shown.selected = c.selected;
        // Brings the scroll to where the selection needs it, as on a page the player has moved
        // through. Without it the refresh would not be tried on a scrolled page.
        shown.follow_selection();

        refresh_root_page(shown);
        EXPECT_EQ(text(shown.title), "Durvik") << c.what;
        EXPECT_EQ(shown.selected, c.selected_after) << c.what;
        EXPECT_EQ(shown.scroll, c.scroll_after) << c.what;
        // The loop indexes both pages by the same row number, so the sizes must agree before it
        // starts.
        ASSERT_EQ(shown.rows.size(), fresh.rows.size()) << c.what;
        for (usize r = 0; r < fresh.rows.size(); ++r) {
            EXPECT_EQ(text(shown.rows[r].label), text(fresh.rows[r].label)) << c.what << r;
            EXPECT_EQ(text(shown.rows[r].value), text(fresh.rows[r].value)) << c.what << r;
            EXPECT_EQ(text(shown.rows[r].help), text(fresh.rows[r].help)) << c.what << r;
            EXPECT_EQ(shown.rows[r].kind, fresh.rows[r].kind) << c.what << r;
        }
    }
}

// The title joins up to three parts: the slider's level, the rank and the points. Rank and points
// are read in separate ways, so either can be missing alone, and with neither only the level is
// left.
TEST_F(DurvikMenuPagesTest, ThePickerTitleShowsTheLevelAndWhatTheGameReads) {
    struct Case {
        const char* what;
        int skip;
        bool player;
        Attribute attribute;
        u8 slider;
        bool pending;
        const char* title;
    };
    const Case cases[] = {
        {"both read", no_skip, true, Attribute::strength, 100, false,
         "Strength (melee) (100% | Rank 80 | Pts 75)"},
        {"no chain: rank only", game_index(durvik::script::player_index), true, Attribute::strength,
         100, false, "Strength (melee) (100% | Rank 80)"},
        {"no player: points only", no_skip, false, Attribute::strength, 100, false,
         "Strength (melee) (100% | Pts 75)"},
        {"no rank function: points only", game_index(durvik::script::attribute_rank_get), true,
         Attribute::strength, 100, false, "Strength (melee) (100% | Pts 75)"},
        {"no character attribute", no_skip, true, Attribute::stealth, 40, false, "Stealth (40%)"},
        {"pending", no_skip, true, Attribute::strength, 60, true,
         "Strength (melee) (60% applying… | Rank 80 | Pts 75)"},
        {"pending, nothing read", no_skip, false, Attribute::lung, 20, true,
         "Lung Capacity (20% applying…)"},
    };
    for (const Case& c : cases) {
        start_without(c.skip);
        // Turned off so that rank and points can be set apart. With 80 and 75 the title shows
        // which of the two readings each number came from.
        model().points_drive_rank = false;
        ped_state().rank[32] = 80;
        model().points[model().player_record()][32] = 75;
        // Comes after the rank and points are in place. The rank then can't be read, but the
        // points still can, giving "Pts 75" alone.
        if (!c.player) image->set_player(0);
        state->sliders[u8(c.attribute)] = c.slider;
        if (c.pending) state->pending = durvik::bit(c.attribute);
        Page page = picker_page(c.attribute);
        EXPECT_EQ(text(page.title), c.title) << c.what;
        EXPECT_EQ(page.id, 1u) << c.what;
        // The page id is 1 whichever attribute is shown, so the state has to remember which one
        // the open picker is for.
        EXPECT_EQ(state->picker_attribute, u8(c.attribute)) << c.what;
    }
}

// Row r stands for r times 10 percent, and its bar has r of ten marks filled: row 3 is 30% with
// three. A slider at 30 therefore marks row 3 and no other.
TEST_F(DurvikMenuPagesTest, ThePickerHasElevenLevelsWithTheAttributesHelp) {
    ped_state().rank[32] = 70;
    state->sliders[u8(Attribute::strength)] = 30;
    Page page = picker_page(Attribute::strength);
    ASSERT_EQ(page.rows.size(), 11u);
    EXPECT_FALSE(page.has_search);
    EXPECT_FALSE(page.notify);
    const std::pair<usize, const char*> labels[] = {
        {0, "0%  [..........] 0%"},
        {3, "30%  [|||.......] 30%"},
        {5, "50%  [|||||.....] 50%"},
        {10, "100%  [||||||||||] 100%"},
    };
    for (auto [r, label] : labels) EXPECT_EQ(text(page.rows[r].label), label);
    // The same text is expected on every row, since it describes the attribute and what the game
    // holds now, not the level of the row.
    const std::string help = "Melee stamina and strength: how long you can fight and how hard you "
                             "hit. Does not change the body; use Body: Muscle for that. Game now: "
                             "character attribute #32 rank 70/100.";
    for (usize r = 0; r < 11; ++r) {
        EXPECT_EQ(page.rows[r].kind, RowKind::Button) << r;
        EXPECT_EQ(text(page.rows[r].help), help) << r;
        EXPECT_EQ(text(page.rows[r].value), r == 3 ? "selected" : "") << r;
    }
}

// A level that is a multiple of ten opens on row level / 10, so 80 opens on row 8. Level 55
// matches no row: the picker opens on row 10, the 100% row, with nothing marked. The scroll is 0
// up to row 9 and then the row minus 9, so row 11 gives 2.
TEST_F(DurvikMenuPagesTest, ThePickerOpensOnTheChosenLevel) {
    struct Case {
        Attribute attribute;
        u8 slider;
        bool weight_set;
        usize rows;
        u32 selected;
        u32 scroll;
        int marked; // the row whose value is "selected"; -1: none
    };
    const Case cases[] = {
        {Attribute::strength, 80, false, 11, 8, 0, 8},
        {Attribute::strength, 0, false, 11, 0, 0, 0},
        {Attribute::strength, 100, false, 11, 10, 1, 10},
        // A hand-edited level no row has.
        {Attribute::strength, 55, false, 11, 10, 1, -1},
        // The game decides the weight whatever its slider says.
        {Attribute::weight, 50, false, 12, 11, 2, 11},
        {Attribute::weight, 30, true, 12, 3, 0, 3},
        {Attribute::weight, 100, true, 12, 10, 1, 10},
        {Attribute::weight, 55, true, 12, 10, 1, -1},
    };
    for (const Case& c : cases) {
        const std::string what = std::string(text(durvik::label(c.attribute))) + " at " +
                                 std::to_string(c.slider) + (c.weight_set ? " set" : "");
        // The cases share one module and state, so each sets both the slider and weight_set.
        // Otherwise a weight chosen in one case would carry over into the next.
        state->sliders[u8(c.attribute)] = c.slider;
        state->weight_set = c.weight_set;
        Page page = picker_page(c.attribute);
        ASSERT_EQ(page.rows.size(), c.rows) << what;
        EXPECT_EQ(page.selected, c.selected) << what;
        EXPECT_EQ(page.scroll, c.scroll) << what;
        // Checks the unmarked rows too, so a second "selected" would fail. A marked value of -1
        // equals no row number, so every row must then be blank.
        for (usize r = 0; r < c.rows; ++r)
            EXPECT_EQ(text(page.rows[r].value), int(r) == c.marked ? "selected" : "")
                << what << " row " << r;
    }
}

TEST_F(DurvikMenuPagesTest, TheWeightPickerOffersTheGamesOwnWeight) {
    Page page = picker_page(Attribute::weight);
    ASSERT_EQ(page.rows.size(), 12u);
    // Nothing has chosen a weight here, yet the title gives the slider's 50%. The root row reads
    // "game" in the same state.
    EXPECT_EQ(text(page.title), "Body: Weight (50% | Rank 0 | Pts 0)");
    // Row 11 comes after the 100% level in row 10 and exists on the weight picker, while Strength
    // stops at eleven rows.
    EXPECT_EQ(text(page.rows[11].label), "Don't change (the game decides)");
    EXPECT_EQ(page.rows[11].kind, RowKind::Button);
    EXPECT_EQ(text(page.rows[11].help),
              "The mod stops setting your weight; eating and exercise change it as usual. Game "
              "now: character attribute #14 rank 0/100.");
    EXPECT_EQ(text(page.rows[5].label), "50%  [|||||.....] 50%");
    // The level rows keep the attribute's own help, unlike row 11. Only a part of it is looked
    // for, so the rest of the wording can change without failing this test.
    EXPECT_NE(text(page.rows[5].help).find("The game's body weight value"), std::string::npos);
}

} // namespace
} // namespace mirel::testing
