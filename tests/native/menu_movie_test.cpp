// A menu's movie: its name and id, each load step's failure, the wait for readiness, and what
// reaches the movie's root (and what does not, because nothing changed).
#include "movie_fixture.h"

#include "i18n/languages.h"
#include "menu/menu_movie.h"
#include "resources/embedded.h"

#include <functional>
#include <string>
#include <vector>

namespace mirel::testing {
namespace {

using sim::game::CallAnswer;
using sim::game::MovieCall;
using sim::game::MovieValue;

// One row as plain literals; make_view turns each into an owned ViewRow, so a table of cases can
// be written inline.
struct RowSpec {
    RowKind kind;
    const char* label;
    const char* value;
};

// Builds a view in which selection, position and row count agree with each other, which the exact
// argument texts checked below depend on.
menu::MenuView make_view(const char* title, std::initializer_list<RowSpec> rows, i32 selected = 0,
                         const char* help = "") {
    menu::MenuView v;
    v.title = String(Str::from_cstr(title));
    for (const RowSpec& r : rows)
        v.rows.push(menu::ViewRow{String(Str::from_cstr(r.label)), String(Str::from_cstr(r.value)),
                                  r.kind});
    // With no rows nothing can be selected, so the index is -1 whatever was passed, and the movie
    // receives "#-1" rather than a row that isn't there.
    v.selected = v.rows.empty() ? -1 : selected;
    v.help = String(Str::from_cstr(help));
    // The position counts from 1 while the selection counts from 0: selected 2 of three rows gives
    // 3 and is sent as "3/3", and an empty page gives "0/0".
    v.position = v.rows.empty() ? 0 : u32(selected + 1);
    v.row_count = u32(v.rows.size());
    return v;
}

// The page most tests share. Two calls with the same selection give equal views with separate
// strings, and another selection gives the smallest change the movie must be told about.
menu::MenuView strength_page(i32 selected = 0) {
    return make_view("Durvik",
                     {{RowKind::Button, "Max All", ""},
                      {RowKind::Submenu, "Strength", "80%"},
                      {RowKind::SwitchOn, "Lock", ""}},
                     selected, "Sets every stat to its maximum");
}

// The id is 0x4D49524C plus the mod's index plus 0x2000 for each menu number. The name is built
// separately and keeps both numbers in full.
TEST(MenuMovieNaming, NamesAndIdsFollowTheModPositionAndMenuNumber) {
    use_host_services(); // the names are owned texts: this test may run alone
    struct Case {
        u32 link_word; // mod count << 16 | mod index
        u16 menu_number;
        const char* name;
        u32 id;
    };
    // For mod index 2 and menu 9 the step stops at 7 * 0x2000 = 0xE000, giving 0x4D4A324E. For
    // index 0x3000 and menu 7 the sum is 0x11000, cut to 0x1000, giving 0x4D49624C. A sum under
    // 0x10000 also keeps first-choice ids below 0x4D4A524C, where the retries of the first menu
    // begin.
    const Case cases[] = {
        {0x00010000, 0, "mirel_menu", 0x4D49524C},
        {0x00000000, 0, "mirel_menu", 0x4D49524C}, // a count of 0 is one mod
        {0x00010000, 1, "mirel_menu_m1", 0x4D49724C},
        {0x00030002, 0, "mirel_menu_2", 0x4D49524E},
        {0x00030002, 1, "mirel_menu_2_m1", 0x4D49724E},
        // Menu numbers past 7 share the 8th menu's id step; the name keeps the number.
        {0x00030002, 9, "mirel_menu_2_m9", 0x4D4A324E},
        // Only the low 16 bits of the sum count.
        {0x00043000, 7, "mirel_menu_12288_m7", 0x4D49624C},
    };
    for (const Case& c : cases) {
        menu::MovieNaming naming =
            menu::menu_movie_naming(link::ModPosition::unpack(c.link_word), c.menu_number);
        // The view is a pointer and a length, so the string is built from both instead of relying
        // on a terminator.
        EXPECT_EQ(std::string(naming.name.view().data(), naming.name.size()), c.name)
            << std::hex << c.link_word << " menu " << c.menu_number;
        EXPECT_EQ(naming.id, c.id) << c.name;
    }
}

class MenuMovieTest : public MovieTest {
  protected:
    // The base fixture must be set up before the store is touched. With no loading polls, one
    // update both loads the movie and sends the view; tests about waiting set the count again.
    void SetUp() override {
        MovieTest::SetUp();
        store().loading_polls = 0;
    }

    // One tick of the menu, 16 ms after the last.
    menu::MovieVerdict update(const menu::MenuView* view) { return movie.update(view, now += 16); }

    // Finds the recorded updates by the movie's name, so a movie loaded under another name needs
    // that name passed in. Calls that were refused or didn't reach the movie are not among them.
    std::vector<const MovieCall*> sets(const std::string& name = "mirel_menu") {
        return store().calls_to(name, "root.mirel_set");
    }
    std::vector<const MovieCall*> hides(const std::string& name = "mirel_menu") {
        return store().calls_to(name, "root.mirel_hide");
    }

    // Menu number 0, which gets the plain name without a suffix. A test that needs another menu,
    // or one that hasn't given up yet, makes its own MenuMovie on the same shelf.
    menu::MenuMovie movie{shelf, 0};
    // Moved on by the helper at each tick. Tests that call a MenuMovie directly pass small times
    // of their own.
    u64 now = 1000;
};

// Four ticks, two calls: the first tick loads and sends, the second finds the same view, the third
// hides, and the fourth finds the menu already hidden.
TEST_F(MenuMovieTest, OpeningThenClosingWithoutAChangeSendsOneSetAndOneHide) {
    menu::MenuView page = strength_page();
    EXPECT_EQ(update(&page), menu::MovieVerdict::fine);
    EXPECT_EQ(update(&page), menu::MovieVerdict::fine);
    EXPECT_EQ(update(nullptr), menu::MovieVerdict::fine);
    EXPECT_EQ(update(nullptr), menu::MovieVerdict::fine);
    EXPECT_EQ(sets().size(), 1u);
    EXPECT_EQ(hides().size(), 1u);
    // Counted over every movie and function, so a stray call to something other than set or hide
    // would show here.
    EXPECT_EQ(store().calls().size(), 2u);
    // All four lines come from the first update, as reading the lines also empties them. The page
    // line lists the labels only, without the 80% value.
    EXPECT_EQ(new_lines(),
              (std::vector<std::string>{"menu: movie loaded", "menu: on screen", "menu: shown",
                                        "menu: page \"Durvik\" [en]: Max All | Strength | Lock"}));

    // Opened again: shown again, with the page line since the last view was none.
    EXPECT_EQ(update(&page), menu::MovieVerdict::fine);
    // The view equals the last one sent, yet it has to go out again: the hide in between ended
    // what the movie was showing.
    EXPECT_EQ(sets().size(), 2u);
    EXPECT_EQ(new_lines(),
              (std::vector<std::string>{"menu: shown",
                                        "menu: page \"Durvik\" [en]: Max All | Strength | Lock"}));
    // Loaded once, into the scene of its own name.
    ASSERT_EQ(store().movies().size(), 1u);
    const sim::game::Movie& loaded = store().movies().begin()->second;
    // The first-choice id and the plain scene name show that no retry took place, and the single
    // movie on the shelf shows that reopening added nothing to remove later.
    EXPECT_EQ(loaded.id, 0x4D49524Cu);
    ASSERT_EQ(loaded.scenes.size(), 1u);
    EXPECT_EQ(loaded.scenes[0].name, "mirel_menu");
    EXPECT_EQ(loaded.width, 1920.0f);
    EXPECT_EQ(shelf.size(), 1u);
}

// Loading is put off until there is a view to show, so a menu the player never opens takes no slot
// in the game's store.
TEST_F(MenuMovieTest, AClosedMenuThatWasNeverShownLoadsNothing) {
    for (int i = 0; i < 3; ++i) EXPECT_EQ(update(nullptr), menu::MovieVerdict::fine);
    EXPECT_TRUE(store().movies().empty());
    // Stricter than an empty store: none of the recorded store entries was even called.
    EXPECT_TRUE(store().entry_calls.empty());
    EXPECT_TRUE(new_lines().empty());
}

TEST_F(MenuMovieTest, OnlyAChangedViewIsSentAndOnlyANewTitleLogsThePage) {
    menu::MenuView first = strength_page(0);
    ASSERT_EQ(update(&first), menu::MovieVerdict::fine);
    // Drops the lines from loading and the first page, so that the later checks see only what each
    // change logs.
    new_lines();
    // A fresh copy of the same view is still the same view.
    menu::MenuView same = strength_page(0);
    // Views are compared by content, not by address. The menu may therefore build a new view every
    // tick without causing a call each time.
    ASSERT_EQ(update(&same), menu::MovieVerdict::fine);
    EXPECT_EQ(sets().size(), 1u);

    // Moving the selection changes the index and the position text, so the whole page is sent
    // again, but the title stays and the log is left alone.
    menu::MenuView moved = strength_page(1);
    ASSERT_EQ(update(&moved), menu::MovieVerdict::fine);
    EXPECT_EQ(sets().size(), 2u);
    EXPECT_TRUE(new_lines().empty()) << "same title: no page line";

    // Only the text of one row differs here, so the comparison has to reach into the rows and not
    // stop at title, selection or row count.
    menu::MenuView value_changed = strength_page(1);
    value_changed.rows[1].value = String("100%");
    ASSERT_EQ(update(&value_changed), menu::MovieVerdict::fine);
    EXPECT_EQ(sets().size(), 3u);

    // A new title is what brings the page line back. Here 80% is the row's label, not its value,
    // which is why it appears in the log.
    menu::MenuView picker = make_view("Strength", {{RowKind::Button, "80%", ""}});
    ASSERT_EQ(update(&picker), menu::MovieVerdict::fine);
    EXPECT_EQ(sets().size(), 4u);
    EXPECT_EQ(new_lines(), std::vector<std::string>{"menu: page \"Strength\" [en]: 80%"});
}

// Makes arguments of different kinds comparable as text: the number 2 becomes "#2", apart from a
// string "2", and undefined stays apart from an empty string. The cast to int drops the decimals
// that to_string would add.
std::vector<std::string> texts(const MovieCall& call) {
    std::vector<std::string> out;
    for (const MovieValue& v : call.args) {
        switch (v.kind) {
        case MovieValue::Kind::undefined:
            out.push_back("<undefined>");
            break;
        case MovieValue::Kind::number:
            out.push_back("#" + std::to_string(int(v.number)));
            break;
        default:
            out.push_back(v.text);
        }
    }
    return out;
}

// The order is title, search text, position, rows, selected index, help, search label and the text
// for no matches. Rows are parted by line breaks and their fields by tabs: a kind mark, the label
// and the value.
TEST_F(MenuMovieTest, TheSetCallCarriesItsEightArguments) {
    struct Case {
        const char* what;
        menu::MenuView view;
        std::vector<std::string> args;
    };
    // The rows hold the very characters that separate fields and rows. Left in,
    // "Infinite\tStamina" would read as a label and a value, and "Body\nWeight" would start a
    // third row.
    menu::MenuView searching = make_view("Find",
                                         {{RowKind::SwitchOff, "Infinite\tStamina", ""},
                                          {RowKind::Button, "Body\nWeight", "a\rb\tc"}},
                                         1, "help");
    searching.has_search = true;
    searching.search = String("sta");
    // A search that is present but empty must arrive as "" and not as undefined, or the movie
    // would draw no field to type in.
    menu::MenuView empty_search = make_view("Find", {});
    empty_search.has_search = true;
    // The views are moved in one at a time; a braced list would copy each of them.
    std::vector<Case> cases;
    cases.push_back({"rows of every kind",
                     strength_page(2),
                     {"Durvik", "<undefined>", "3/3", "a\tMax All\t\ns\tStrength\t80%\n1\tLock\t",
                      "#2", "Sets every stat to its maximum", "Search:", "No matches"}});
    cases.push_back({"tabs and line breaks inside fields become spaces",
                     std::move(searching),
                     {"Find", "sta", "2/2", "0\tInfinite Stamina\t\na\tBody Weight\ta b c", "#1",
                      "help", "Search:", "No matches"}});
    cases.push_back({"an empty page with a search field",
                     std::move(empty_search),
                     {"Find", "", "0/0", "", "#-1", "", "Search:", "No matches"}});
    for (Case& c : cases) {
        // Leaves only this case's call in the record, so the count of one and index 0 below both
        // refer to it.
        store().clear_calls();
        menu::MenuMovie fresh{shelf, 0};
        ASSERT_EQ(fresh.update(&c.view, 1), menu::MovieVerdict::fine) << c.what;
        ASSERT_EQ(store().calls().size(), 1u) << c.what;
        const MovieCall& call = store().calls()[0];
        EXPECT_EQ(call.function, "root.mirel_set");
        // Kind marks: "a" for a button, "s" for a submenu, "0" and "1" for a switch that is off or
        // on. A row without a value still ends in its tab.
        EXPECT_EQ(texts(call), c.args) << c.what;
        // The second field's kind tells the movie whether to draw a search field at all.
        EXPECT_EQ(call.args[1].kind == MovieValue::Kind::undefined, !c.view.has_search) << c.what;
        // Checked apart from the text, because a string "#2" would look the same as the number 2
        // once written out.
        EXPECT_EQ(call.args[4].kind, MovieValue::Kind::number) << c.what;
    }
}

// The search label and the text for no matches are looked up when a view is sent, so a language
// change reaches the movie with the next change of page. The mod's own title and labels pass
// through as given.
TEST_F(MenuMovieTest, TheFrameworksTextsAndThePageLineFollowTheMenuLanguage) {
    menu::MenuView page = strength_page(0);
    ASSERT_EQ(update(&page), menu::MovieVerdict::fine);
    const i18n::Language* german = i18n::find_language("de");
    ASSERT_NE(german, nullptr);
    // The language is shared state, not something handed to the movie. The title below also has to
    // differ from the first, or no page line would be logged to show the [de] tag.
    i18n::set_current_language(i18n::number_of(*german));
    new_lines();
    menu::MenuView picker = make_view("Stärke", {{RowKind::Button, "80%", ""}});
    ASSERT_EQ(update(&picker), menu::MovieVerdict::fine);
    // The calls already recorded keep their German texts, so English can be put back before they
    // are examined.
    i18n::set_current_language(i18n::english);
    ASSERT_EQ(sets().size(), 2u);
    EXPECT_EQ(texts(*sets()[0])[6], "Search:");
    EXPECT_EQ(texts(*sets()[1])[6], "Suche:");
    EXPECT_EQ(texts(*sets()[1])[7], "Keine Treffer");
    EXPECT_EQ(new_lines(), std::vector<std::string>{"menu: page \"Stärke\" [de]: 80%"});
}

// Loading and being ready are separate steps: the first two updates find the movie still loading
// and send nothing, and the third sends the view. Waiting counts as fine, so the caller keeps the
// menu open.
TEST_F(MenuMovieTest, TheMovieIsWaitedForUntilTheGameHasLoadedIt) {
    store().loading_polls = 2;
    menu::MenuView page = strength_page();
    EXPECT_EQ(update(&page), menu::MovieVerdict::fine);
    EXPECT_EQ(new_lines(), std::vector<std::string>{"menu: movie loaded"});
    EXPECT_EQ(update(&page), menu::MovieVerdict::fine);
    EXPECT_TRUE(sets().empty());
    EXPECT_TRUE(new_lines().empty());
    EXPECT_EQ(update(&page), menu::MovieVerdict::fine);
    EXPECT_EQ(sets().size(), 1u);
    // The line about loading was read after the first update, so this is the first line the third
    // update wrote.
    EXPECT_EQ(new_lines()[0], "menu: on screen");
    // Closed and opened again: no second wait, no second "on screen".
    EXPECT_EQ(update(nullptr), menu::MovieVerdict::fine);
    EXPECT_EQ(update(&page), menu::MovieVerdict::fine);
    for (const std::string& line : new_lines()) EXPECT_NE(line, "menu: on screen");
    EXPECT_EQ(sets().size(), 2u);
}

// A refused view is remembered as if it had been sent. Otherwise an unchanged page would be
// refused, and logged, on every tick.
TEST_F(MenuMovieTest, ARefusedUpdateIsLoggedAndNotSentAgain) {
    store().answer["root.mirel_set"] = CallAnswer::refused;
    menu::MenuView page = strength_page();
    EXPECT_EQ(update(&page), menu::MovieVerdict::fine);
    EXPECT_EQ(update(&page), menu::MovieVerdict::fine);
    // Two updates with one attempt: the second saw the same view and didn't call.
    EXPECT_EQ(store().refused_calls, 1);
    std::vector<std::string> lines = new_lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "menu: the movie didn't take the update");
    for (const std::string& line : lines) EXPECT_NE(line, "menu: shown");
    // The next change is sent.
    store().answer.clear();
    // Moving the selection makes the view differ from the refused one, which is enough for a new
    // attempt. Only that accepted call is counted below.
    menu::MenuView moved = strength_page(1);
    EXPECT_EQ(update(&moved), menu::MovieVerdict::fine);
    EXPECT_EQ(sets().size(), 1u);
}

// Unlike a refusal, an unreachable movie leaves the view unsent, so each tick tries again until
// the movie answers.
TEST_F(MenuMovieTest, AMovieThatIsNotThereThisTickGetsTheSameUpdateNextTick) {
    store().answer["root.mirel_set"] = CallAnswer::not_reachable;
    menu::MenuView page = strength_page();
    EXPECT_EQ(update(&page), menu::MovieVerdict::fine);
    EXPECT_EQ(update(&page), menu::MovieVerdict::fine);
    EXPECT_EQ(store().unreachable_calls, 2);
    // The failed attempts are silent: a line for each would fill the log while the movie is away,
    // and "shown" waits until a call gets through.
    EXPECT_EQ(new_lines(), (std::vector<std::string>{"menu: movie loaded", "menu: on screen"}));
    store().answer.clear();
    EXPECT_EQ(update(&page), menu::MovieVerdict::fine);
    EXPECT_EQ(sets().size(), 1u);
    EXPECT_EQ(new_lines()[0], "menu: shown");
}

// A retry adds 0x10000 to the id and _r1 to the name. Calls must then use the new name, as the
// sets counted at the end do.
TEST_F(MenuMovieTest, AnIdTheGameHoldsMovesTheMovieToTheNextId) {
    store().foreign_ids = {0x4D49524C};
    menu::MenuView page = strength_page();
    ASSERT_EQ(update(&page), menu::MovieVerdict::fine);
    const sim::game::Movie* loaded = store().movie_named("mirel_menu_r1");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->id, 0x4D4A524Cu);
    EXPECT_EQ(sets("mirel_menu_r1").size(), 1u);
}

// Index 2 of 3 mods with menu number 1: 0x4D49524C + 2 + 0x2000 = 0x4D49724E. The scene takes the
// movie's full name, so mods don't meet in one scene.
TEST_F(MenuMovieTest, ThreeModsTheSecondMenuOfTheThirdMod) {
    set_mod_position(2, 3);
    menu::MenuMovie second{shelf, 1};
    menu::MenuView page = strength_page();
    ASSERT_EQ(second.update(&page, 1), menu::MovieVerdict::fine);
    const sim::game::Movie* loaded = store().movie_named("mirel_menu_2_m1");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->id, 0x4D49724Eu);
    EXPECT_EQ(loaded->scenes.at(0).name, "mirel_menu_2_m1");
}

// One way for showing to fail. The knob gets the whole image and not just the movie store, because
// some cases remove or move an export.
struct LoadFailure {
    const char* what;
    std::function<void(sim::game::GameImage&)> knob;
    const char* line;
    // Loaded, but not made ready: the runtime can't draw the menu some other way then.
    bool loaded = false;
};

class MenuMovieLoadFailure : public MenuMovieTest {};

// Every failure has to end the same way: one verdict, one line with its reason, and then silence.
TEST_F(MenuMovieLoadFailure, EachStepFailsWithItsTextAndTheMenuIsGivenUp) {
    using sim::game::GameImage;
    using sim::game::RootAnswer;
    using sim::game::SceneAnswer;
    // The first four cases share one text because each leaves the store or its functions not to be
    // found. The last two fail after the movie was loaded, so they expect the other verdict.
    const LoadFailure cases[] = {
        {"another class table",
         [](GameImage& g) { g.model().movie_store.set_store_in_place(false); },
         "the movie store isn't where this build keeps it"},
        {"no store export", [](GameImage& g) { g.remove_export("mirel_movie_store"); },
         "the movie store isn't where this build keeps it"},
        {"no store function", [](GameImage& g) { g.remove_export("mirel_movie_call"); },
         "the movie store isn't where this build keeps it"},
        {"store global outside the image",
         [](GameImage& g) { g.add_export("mirel_movie_store", 0x0AFFFFFC); },
         "the movie store isn't where this build keeps it"},
        {"no UI", [](GameImage& g) { g.model().movie_store.set_ui_up(false); },
         "the game's UI isn't up yet"},
        {"64 ids taken",
         [](GameImage& g) {
             // Takes the first id and the 63 retries after it, up to 0x4D88524C. The menu then
             // gives up instead of searching on.
             for (u32 i = 0; i < 64; ++i)
                 g.model().movie_store.foreign_ids.insert(0x4D49524C + 0x10000 * i);
         },
         "the menu scene already exists"},
        {"full", [](GameImage& g) { g.model().movie_store.room = 0; },
         "the game's movie store is full"},
        {"no view", [](GameImage& g) { g.model().movie_store.set_view_present(false); },
         "the game has no movie view to take the UI size from yet"},
        {"no loader", [](GameImage& g) { g.model().movie_store.set_loader_up(false); },
         "the game's movie loader isn't up yet"},
        {"file refused", [](GameImage& g) { g.model().movie_store.loader_refuses = true; },
         "the game couldn't load the movie"},
        {"no slot", [](GameImage& g) { g.model().movie_store.no_free_slot = true; },
         "the movie store had no free slot"},
        {"view out of memory",
         [](GameImage& g) { g.model().movie_store.view_out_of_memory = true; }, "out of memory"},
        {"scene exists",
         [](GameImage& g) { g.model().movie_store.scene_answer = SceneAnswer::exists; },
         "the movie's scene already exists"},
        {"scene out of memory",
         [](GameImage& g) { g.model().movie_store.scene_answer = SceneAnswer::out_of_memory; },
         "out of memory"},
        {"scene refused",
         [](GameImage& g) { g.model().movie_store.scene_answer = SceneAnswer::refused; },
         "the game refused the scene"},
        {"root not ready",
         [](GameImage& g) { g.model().movie_store.root_answer = RootAnswer::not_ready; },
         "the movie isn't ready yet", true},
        {"root out of memory",
         [](GameImage& g) { g.model().movie_store.root_answer = RootAnswer::out_of_memory; },
         "out of memory", true},
    };
    for (const LoadFailure& c : cases) {
        // The knobs are never undone, so each case needs a new start. The polls are set again as
        // well, since SetUp did that for the store of its own start.
        attach();
        store().loading_polls = 0;
        c.knob(*image);
        new_lines();
        // Giving up is kept in the MenuMovie itself, so the fixture's movie or one from an earlier
        // case wouldn't do here.
        menu::MenuMovie failing{shelf, 0};
        menu::MenuView page = strength_page();
        // The two verdicts tell the caller whether a movie was loaded: after not_loaded it may
        // still draw the menu in another way, after unable_to_show it may not.
        EXPECT_EQ(failing.update(&page, 1),
                  c.loaded ? menu::MovieVerdict::unable_to_show : menu::MovieVerdict::not_loaded)
            << c.what;
        EXPECT_EQ(new_lines().back(), std::string("menu: can't be shown: ") + c.line) << c.what;
        EXPECT_TRUE(failing.unable_to_show()) << c.what;
        // Given up for good: no second try, no second line, even for another view.
        menu::MenuView other = strength_page(2);
        // The failure verdict comes once. A caller that misses it gets only fine from here on and
        // has to ask unable_to_show() instead.
        EXPECT_EQ(failing.update(&other, 2), menu::MovieVerdict::fine) << c.what;
        EXPECT_EQ(failing.update(nullptr, 3), menu::MovieVerdict::fine) << c.what;
        EXPECT_TRUE(new_lines().empty()) << c.what;
        // Not even a hide for the closed menu, since nothing was ever shown.
        EXPECT_TRUE(store().calls().empty()) << c.what;
    }
}

// A step after the store gave a slot fails: the half-made movie is on no shelf, so unload
// would never remove it, and it would hold its slot and id for good.
TEST_F(MenuMovieLoadFailure, WhatALateStepLeftIsRemovedAtOnce) {
    using sim::game::GameImage;
    using sim::game::SceneAnswer;
    // Only the steps between getting a slot and having a finished movie on the shelf. Earlier
    // failures leave nothing to remove.
    const LoadFailure cases[] = {
        {"view out of memory",
         [](GameImage& g) { g.model().movie_store.view_out_of_memory = true; }, "out of memory"},
        {"scene exists",
         [](GameImage& g) { g.model().movie_store.scene_answer = SceneAnswer::exists; },
         "the movie's scene already exists"},
        {"scene out of memory",
         [](GameImage& g) { g.model().movie_store.scene_answer = SceneAnswer::out_of_memory; },
         "out of memory"},
        {"scene refused",
         [](GameImage& g) { g.model().movie_store.scene_answer = SceneAnswer::refused; },
         "the game refused the scene"},
    };
    for (const LoadFailure& c : cases) {
        SCOPED_TRACE(c.what);
        attach();
        store().loading_polls = 0;
        // Read before the load, so that the equal count below shows the slot was given back.
        int room = store().room;
        c.knob(*image);
        new_lines();
        menu::MenuMovie failing{shelf, 0};
        menu::MenuView page = strength_page();
        ASSERT_EQ(failing.update(&page, 1), menu::MovieVerdict::not_loaded);
        EXPECT_EQ(new_lines().back(), std::string("menu: can't be shown: ") + c.line);
        EXPECT_TRUE(store().movies().empty());
        EXPECT_EQ(store().room, room);
        EXPECT_EQ(shelf.size(), 0u);

        // Once the game can make it, the same menu movie loads under its own id and name.
        store().view_out_of_memory = false;
        // Both settings are put back whichever of them this case changed. The retry needs a new
        // MenuMovie too, because the failing one has given up for good.
        store().scene_answer = SceneAnswer::created;
        menu::MenuMovie next{shelf, 0};
        ASSERT_EQ(next.update(&page, 2), menu::MovieVerdict::fine);
        const sim::game::Movie* loaded = store().movie_named("mirel_menu");
        ASSERT_NE(loaded, nullptr);
        // The first-choice id and the name without _r1 show that the failed load released both;
        // had the id still been held, the retry would have moved on to 0x4D4A524C.
        EXPECT_EQ(loaded->id, 0x4D49524Cu);
        // Empties the shelf before the next case, which expects it to hold nothing after its own
        // failure.
        shelf.remove_all();
    }
}

// Removal goes through the shelf and not through the menus: both MenuMovie objects still exist
// when their movies go, and neither has to be closed first.
TEST_F(MenuMovieTest, UnloadRemovesEveryMovieOnTheShelf) {
    menu::MenuMovie second{shelf, 1};
    menu::MenuView page = strength_page();
    ASSERT_EQ(movie.update(&page, 1), menu::MovieVerdict::fine);
    ASSERT_EQ(second.update(&page, 1), menu::MovieVerdict::fine);
    ASSERT_EQ(store().movies().size(), 2u);
    shelf.remove_all();
    EXPECT_TRUE(store().movies().empty());
    EXPECT_EQ(store().removed.size(), 2u);
    EXPECT_EQ(shelf.size(), 0u);
}

// The first three bytes must be GFX or CFX and the fourth 10. The plain Flash marks FWS and CWS
// are refused even with version 10, and so is a correct start that ends after four bytes. The
// lengths are given because the headers contain zero bytes.
TEST(MovieFile, TheStandInLoaderTakesVersion10OnlyAndOurMovieIsOne) {
    struct Case {
        std::string bytes;
        bool taken;
    };
    const Case cases[] = {
        {std::string("GFX\x0A\x10\0\0\0", 8), true},  {std::string("CFX\x0A\x10\0\0\0", 8), true},
        {std::string("GFX\x09\x10\0\0\0", 8), false}, {std::string("FWS\x0A\x10\0\0\0", 8), false},
        {std::string("CWS\x0A\x10\0\0\0", 8), false}, {std::string("GFX\x0A", 4), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sim::game::is_movie_file(c.bytes.data(), c.bytes.size()), c.taken) << c.bytes;
    // Holds the embedded menu movie to the same rule, so a file exported for another version fails
    // here.
    Str movie = resources::find("movies/menu.gfx");
    EXPECT_TRUE(sim::game::is_movie_file(movie.data(), movie.size()));
}

// Reads the arguments in the order the set call sends them and turns them into lines: title,
// search, rows, help and, last, the position.
TEST(DrawMenu, TheLatestSetAsText) {
    MovieCall set;
    auto str = [](std::string s) { return MovieValue{MovieValue::Kind::string, std::move(s), 0}; };
    set.args = {str("Durvik"),
                str("st"),
                str("2/3"),
                str("a\tMax All\t\ns\tStrength\t80%\n1\tLock\t"),
                MovieValue{MovieValue::Kind::number, "", 1},
                str("Pick a level"),
                str("Search:"),
                str("No matches")};
    // Index 1 puts "> " before Strength, and its kind "s" adds the second ">" ahead of the value.
    // The "1" of Lock becomes [x], and a row's kind mark itself is never drawn.
    EXPECT_EQ(sim::game::draw_menu(set),
              (std::vector<std::string>{"Durvik", "Search: st", "  Max All", "> Strength >  80%",
                                        "  Lock: [x]", "Pick a level", "2/3"}));
    // An undefined search draws no line at all, and neither does an empty help text. Empty rows
    // text means no rows, so the text for no matches takes their place.
    set.args[1] = MovieValue{};
    set.args[3] = str("");
    set.args[4].number = -1;
    set.args[5] = str("");
    set.args[2] = str("0/0");
    EXPECT_EQ(sim::game::draw_menu(set),
              (std::vector<std::string>{"Durvik", "  No matches", "0/0"}));
    // A text prompt's field comes without a label.
    set.args[1] = str("Bob");
    // An empty label with a search text that is present changes the field to brackets, so the
    // prompt's "Bob" becomes "[Bob]".
    set.args[6] = str("");
    EXPECT_EQ(sim::game::draw_menu(set),
              (std::vector<std::string>{"Durvik", "[Bob]", "  No matches", "0/0"}));
}

} // namespace
} // namespace mirel::testing
