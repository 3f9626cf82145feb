// The README's menu example: it builds, its pages and events behave as the README says, and
// the README shows the code of menu_example.h word for word.
#include "menu_example.h"
#include "menu_fixture.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace mirel::testing {
namespace {

constexpr std::uint8_t vk_2 = '2';

std::string str(Str s) {
    return std::string(s.data(), s.size());
}

std::string read_source(const std::string& name) {
    std::ifstream in(std::string(MIREL_SOURCE_DIR) + "/" + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class MenuExampleTest : public MenuTest {
  protected:
    void start_example() {
        game->set_ui(true);
        set_up_with([](ModDefinition& def) { set_up(def); });
        mod.input_call();
        new_log_lines();
    }
    menu::MenuView view() {
        menu::MenuView out;
        EXPECT_TRUE(menus().at(0).view(out));
        return out;
    }
    // "Colour (s): Green": label, kind letter and value of each visible row.
    std::vector<std::string> rows() {
        std::vector<std::string> out;
        const char* kinds = "01as";
        for (const menu::ViewRow& row : view().rows)
            out.push_back(str(row.label) + " (" + kinds[int(row.kind)] + "): " + str(row.value));
        return out;
    }
};

TEST_F(MenuExampleTest, TheSwitchTheColourPickerAndTheRootPageBelowIt) {
    start_example();
    tap({vk_f10});
    ASSERT_TRUE(menus().any_open());
    EXPECT_EQ(str(view().title), "Paint");
    EXPECT_EQ(rows(), (std::vector<std::string>{"Glossy (0): ", "Colour (s): Red"}));
    tap({vk_enter});
    EXPECT_EQ(rows()[0], "Glossy (1): ");

    tap({vk_down});
    EXPECT_EQ(str(view().help), "Enter picks another colour");
    tap({vk_enter});
    EXPECT_EQ(str(view().title), "Colour");
    EXPECT_EQ(rows(), (std::vector<std::string>{"Red (a): selected", "Green (a): ", "Blue (a): "}));
    tap({vk_down});
    tap({vk_enter});
    EXPECT_EQ(rows(), (std::vector<std::string>{"Red (a): ", "Green (a): selected", "Blue (a): "}));
    EXPECT_EQ(view().selected, 1);
    EXPECT_EQ(game->model().notifications, std::vector<std::string>{"Green"});
    tap({vk_escape});
    EXPECT_EQ(str(view().title), "Paint");
    EXPECT_EQ(rows(), (std::vector<std::string>{"Glossy (1): ", "Colour (s): Green"}));
    // Opened again, the menu starts from a fresh root page with the choices kept.
    tap({vk_f10});
    tap({vk_f10});
    EXPECT_EQ(rows(), (std::vector<std::string>{"Glossy (1): ", "Colour (s): Green"}));
    EXPECT_EQ(view().selected, 0);
}

TEST_F(MenuExampleTest, RenameAsksForTheNameInAPrompt) {
    start_example();
    ASSERT_EQ(mod.queue_action("rename"), module::queued);
    mod.frame();
    ASSERT_TRUE(menus().at(0).showing_prompt());
    EXPECT_EQ(str(view().search), "Paint");
    tap({vk_2});
    tap({vk_enter});
    EXPECT_FALSE(menus().any_open());
    std::vector<std::string> lines = new_log_lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "paint: named `Paint2`"), lines.end());
}

// The paint menu here, and the whole example mod that the tour scenario plays.
TEST(MenuExample, TheReadmeShowsTheExamplesWordForWord) {
    std::string readme = read_source("README.md");
    ASSERT_FALSE(readme.empty());
    for (const char* path : {"tests/native/menu_example.h", "tests/mods/tour/mod.cpp"}) {
        SCOPED_TRACE(path);
        std::string example = read_source(path);
        std::size_t from = example.find("#include \"mirel/mod.h\"");
        ASSERT_NE(from, std::string::npos);
        // The README indents code by four spaces, blank lines excepted.
        std::string indented;
        std::istringstream lines(example.substr(from));
        for (std::string line; std::getline(lines, line);)
            indented += (line.empty() ? "" : "    ") + line + "\n";
        EXPECT_NE(readme.find(indented), std::string::npos)
            << "the README's copy differs from " << path;
    }
}

} // namespace
} // namespace mirel::testing
