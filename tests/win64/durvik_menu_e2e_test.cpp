// durvik's menu on the real DLL: F10 in the game's key table opens it, the movie store is told
// the root page, Down and Enter reach Strength's picker, picking 80% changes the game, notifies
// the player and reaches the store file, and a fresh copy puts the choice back and shows it.
// A game without the movie store gets the whole menu as text in its help-text box; on another
// build, which has no known help-text box, the menu is given up.
#include "e2e_fixture.h"
#include "game/image.h"

#include <cstring>
#include <memory>
#include <sstream>

namespace e2e {
namespace {

namespace game = sim::game;

constexpr std::uint8_t vk_f10 = 0x79, vk_down = 0x28, vk_up = 0x26, vk_enter = 0x0D,
                       vk_escape = 0x1B;
constexpr int strength_row = 6;

std::vector<std::string> split_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class DurvikMenu : public DllTest {
  protected:
    void SetUp() override {
        DllTest::SetUp();
        host().set_time_ms(10000);
    }
    void TearDown() override {
        if (image)
            for (const auto& e : image->model().protocol_errors) ADD_FAILURE() << e;
    }
    // `copy` started against the image, with a player, past durvik's start hook.
    void start(sim::ModCopy& copy, const game::ImageOptions& options = {}) {
        if (!image) {
            image = std::make_unique<game::GameImage>(options);
            image->add_player();
        }
        copy.set_game_base(image->base());
        copy.input_call(); // start-up
        run(copy, 400);
    }
    void run(sim::ModCopy& copy, int ms) {
        for (int t = 0; t < ms; t += 50) copy.frame(50);
    }
    void tap(sim::ModCopy& copy, std::uint8_t vk, int times = 1) {
        for (int i = 0; i < times; ++i) {
            image->set_game_key(vk, true);
            copy.frame(100);
            image->set_game_key(vk, false);
            copy.frame(100);
        }
    }
    game::MovieStore& store() { return image->model().movie_store; }
    std::string help() { return image->model().help_text.value_or("(empty)"); }
    // The last "root.mirel_set" of the menu's movie; an empty call, and a failure, when none.
    const game::MovieCall& latest_set() {
        static const game::MovieCall none;
        const game::MovieCall* set = store().latest_set("mirel_menu");
        if (set) return *set;
        ADD_FAILURE() << "no root.mirel_set reached the movie";
        return none;
    }
    game::Entity& player() {
        std::uint64_t p = 0;
        std::memcpy(&p, image->at(game::layout::player_pointer), 8);
        return *image->model().entity_at(p);
    }
    std::int32_t points(std::uint32_t attribute) {
        return image->model().points[image->model().player_record()][attribute];
    }
    std::string store_text() const {
        return sim::read_text_file(host().game_dir() + "mods\\mirel-durvik\\store.txt");
    }

    std::unique_ptr<game::GameImage> image;
};

TEST_P(DurvikMenu, F10TheRootPageAPickOfStrengthAndAFreshCopyKeepsIt) {
    start(*mod);
    ASSERT_TRUE(contains(log_messages(), "durvik v0.2.10 ready"));
    ASSERT_TRUE(contains(log_messages(), "action `menu` on F10"));
    tap(*mod, vk_f10);
    run(*mod, 200); // the stand-in's movie loads over a few frames
    const game::MovieCall& root = latest_set();
    ASSERT_EQ(root.args.size(), 8u);
    EXPECT_EQ(root.args.at(0).text, "Durvik");
    EXPECT_EQ(root.args.at(1).kind, game::MovieValue::Kind::undefined); // no search field
    EXPECT_EQ(root.args.at(2).text, "1/15");
    std::vector<std::string> rows = split_lines(root.args.at(3).text);
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(rows[0], "a\tMax All Fitness Stats (1-Click)\t100%");
    EXPECT_EQ(rows[1].rfind("0\tInfinite Focus / Special Ability\t", 0), 0u) << rows[1];
    EXPECT_EQ(rows[2], "0\tInfinite Stamina (Zero Depletion)\t");
    EXPECT_EQ(rows[3], "0\tKeep Custom Stat Levels Locked\t");
    EXPECT_EQ(rows[4].rfind("s\tBody: Muscle\t100% | ", 0), 0u) << rows[4];
    EXPECT_EQ(rows[5].rfind("s\tBody: Weight\tgame | ", 0), 0u) << rows[5];
    EXPECT_EQ(rows[strength_row].rfind("s\tStrength (melee)\t100% | ", 0), 0u)
        << rows[strength_row];
    EXPECT_EQ(root.args.at(4).number, 0);
    EXPECT_EQ(root.args.at(5).text, "Sets every stat below to 100% (Body: Weight excepted) and "
                                    "fills the Focus meter.");

    tap(*mod, vk_down, strength_row);
    std::vector<std::string> drawn = game::draw_menu(latest_set());
    ASSERT_GT(drawn.size(), std::size_t(1 + strength_row));
    EXPECT_EQ(drawn[1 + strength_row].rfind("> Strength (melee) >", 0), 0u);
    tap(*mod, vk_enter);
    std::vector<std::string> picker = game::draw_menu(latest_set());
    ASSERT_GE(picker.size(), 11u);
    EXPECT_EQ(picker[0], "Strength (melee) (100% | Rank 0 | Pts 0)");
    // Rows 1 to 10 of eleven are visible, 100% selected.
    EXPECT_EQ(picker[1], "  10%  [|.........] 10%");
    EXPECT_EQ(picker[10], "> 100%  [||||||||||] 100%  selected");
    EXPECT_EQ(picker.back(), "11/11");

    tap(*mod, vk_up, 2);
    tap(*mod, vk_enter);
    EXPECT_EQ(player().rank[32], 80);
    EXPECT_EQ(player().rank[26], 80);
    EXPECT_EQ(player().rank[2], 20);
    EXPECT_EQ(player().rank[19], 8);
    EXPECT_EQ(points(32), 80);
    EXPECT_EQ(points(2), 20);
    EXPECT_TRUE(contains(log_messages(), "durvik: Strength (melee) attr=32 (80% -> target=80): "
                                         "rank Some(0)->Some(80), char_pts Some(0)->Some(80)"));
    EXPECT_EQ(image->model().notifications, std::vector<std::string>{"Strength (melee): 80%"});
    picker = game::draw_menu(latest_set());
    ASSERT_GE(picker.size(), 11u);
    EXPECT_EQ(picker[0], "Strength (melee) (80% | Rank 80 | Pts 80)");
    // Shown as a freshly opened picker on 80% is: from the top, not where the way up left it.
    EXPECT_EQ(picker[1], "  0%  [..........] 0%");
    EXPECT_EQ(picker[9], "> 80%  [||||||||..] 80%  selected");
    EXPECT_EQ(picker[10], "  90%  [|||||||||.] 90%");

    run(*mod, 1100); // a quiet second: the choices reach the store
    EXPECT_NE(store_text().find("durvik.strength\t80\n"), std::string::npos) << store_text();
    EXPECT_NE(store_text().find("durvik.chosen\t1\n"), std::string::npos) << store_text();
    EXPECT_EQ(mod->unload(), 0);
    EXPECT_TRUE(store().movies().empty());

    // A saved game loaded in between: the game's own values, which the fresh copy puts back.
    image->load_save();
    ASSERT_EQ(player().rank[32], 0);
    std::unique_ptr<sim::ModCopy> fresh = another_copy();
    fresh->connect();
    start(*fresh);
    run(*fresh, 3200);
    EXPECT_EQ(player().rank[32], 80);
    EXPECT_EQ(points(32), 80);
    store().clear_calls();
    tap(*fresh, vk_f10);
    run(*fresh, 200);
    rows = split_lines(latest_set().args.at(3).text);
    ASSERT_EQ(rows.size(), 10u);
    EXPECT_EQ(rows[strength_row].rfind("s\tStrength (melee)\t80% | ", 0), 0u) << rows[strength_row];
    tap(*fresh, vk_down, strength_row);
    tap(*fresh, vk_enter);
    picker = game::draw_menu(latest_set());
    ASSERT_GE(picker.size(), 11u);
    EXPECT_EQ(picker[0], "Strength (melee) (80% | Rank 80 | Pts 80)");
    EXPECT_EQ(picker[9], "> 80%  [||||||||..] 80%  selected");
    EXPECT_EQ(fresh->unload(), 0);
}

TEST_P(DurvikMenu, WithoutTheMovieStoreTheWholeMenuIsDrawnInTheHelpBox) {
    game::ImageOptions options;
    options.movie_store = false;
    start(*mod, options);
    const std::string keys = "   [Up/Down] [Enter] [Esc]";
    tap(*mod, vk_f10);
    EXPECT_TRUE(contains(log_messages(),
                         "menu: can't be shown: the movie store isn't where this build keeps it"));
    EXPECT_TRUE(contains(log_messages(), "menu: drawn as text in the game's help box instead"));
    EXPECT_EQ(help(), "Durvik 1/15   Max All Fitness Stats (1-Click): 100%" + keys);

    tap(*mod, vk_down, strength_row);
    EXPECT_EQ(help(), "Durvik 7/15   Strength (melee): 100% | 0/100 >" + keys);
    tap(*mod, vk_enter);
    EXPECT_EQ(help(), "Strength (melee) (100% | Rank 0 | Pts 0) 11/11   "
                      "100%  [||||||||||] 100%: selected" +
                          keys);
    tap(*mod, vk_up, 2);
    EXPECT_EQ(help(),
              "Strength (melee) (100% | Rank 0 | Pts 0) 9/11   80%  [||||||||..] 80%" + keys);
    tap(*mod, vk_enter);
    EXPECT_EQ(player().rank[32], 80);
    EXPECT_EQ(points(32), 80);
    EXPECT_EQ(image->model().notifications, std::vector<std::string>{"Strength (melee): 80%"});
    // The picker stays open and shows the new level.
    EXPECT_EQ(help(), "Strength (melee) (80% | Rank 80 | Pts 80) 9/11   "
                      "80%  [||||||||..] 80%: selected" +
                          keys);

    tap(*mod, vk_escape);
    EXPECT_EQ(help(), "Durvik 7/15   Strength (melee): 80% | 80/100 >" + keys);
    tap(*mod, vk_escape);
    EXPECT_EQ(help(), "(empty)");
    EXPECT_TRUE(contains(log_messages(), "menu: closed"));
    // One text per view: the root, six rows down, the picker, two rows up, the pick, the root.
    EXPECT_EQ(image->model().help_texts().size(), 12u);
    // Every show came after a clear with 4 (the stand-in counts any other call as an error).
    EXPECT_EQ(image->model().calls("help_text_show") + 1, image->model().calls("help_text_clear"));
    EXPECT_EQ(mod->unload(), 0);
}

// The game's key table is not read on another build: the menu's action comes through the queue.
TEST_P(DurvikMenu, OnAnotherBuildAGameWithoutTheMovieStoreGivesTheMenuUp) {
    game::ImageOptions options;
    options.movie_store = false;
    mod->set_build_stamp(0x0BADF00D);
    start(*mod, options);
    ASSERT_EQ(mod->queue_action("menu"), 0);
    run(*mod, 200);
    EXPECT_TRUE(contains(log_messages(),
                         "menu: can't be shown: the movie store isn't where this build keeps it"));
    EXPECT_FALSE(contains(log_messages(), "menu: movie loaded"));
    EXPECT_FALSE(contains(log_messages(), "menu: drawn as text in the game's help box instead"));
    EXPECT_TRUE(contains(log_messages(), "menu: closed"));
    ASSERT_EQ(mod->queue_action("menu"), 0);
    run(*mod, 200);
    EXPECT_TRUE(contains(log_messages(),
                         "menu: not opened, it can't be shown (see the earlier `menu:` line)"));
    // This build's notification display and help box are not known: nothing reaches either.
    EXPECT_TRUE(image->model().notifications.empty());
    EXPECT_TRUE(image->model().help_text_calls.empty());
    EXPECT_EQ(mod->unload(), 0);
}

INSTANTIATE_TEST_SUITE_P(Dll, DurvikMenu,
                         ::testing::Values(LoadMethod::WindowsLoader, LoadMethod::HandMapped),
                         method_name);

} // namespace
} // namespace e2e
