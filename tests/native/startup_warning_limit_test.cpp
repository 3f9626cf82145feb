// Start-up with a flood of configuration problems: each source lists its first hundred word
// for word and one line counts the rest, so that a file of bad lines can't hold the game up.
#include "module_fixture.h"

#include "mirel/mod.h"

#include <string>
#include <vector>

namespace mirel::testing {
namespace {

// Starts the module with more bad configuration than it will list and compares the log's warnings,
// whole and in order, with the expected ones. Small builders make both the bad text and the
// warnings it should cause from counts and patterns, so long lists need not be written out. For
// each case the sources are put in place first, then one input call starts the module and the log
// is read back. The answer to an unknown action shows at the end that the module is still running.
void quiet_mod_setup(ModDefinition&) {}
constexpr ModEntry quiet_mod = {"quiet", "1.0", &quiet_mod_setup};

// The end of each expected bad-line warning. The lists are compared as exact strings, so it has to
// match the logged words to the letter.
constexpr const char* bad_key = "bad key (use letters, digits, `_`, `-` and `.`)";

// `count` lines that are not settings.
std::string bad_lines(int count) {
    std::string text;
    // A lone `=` has an empty key, so the line fails as a bad key.
    for (int i = 0; i < count; ++i) text += "=\n";
    return text;
}

// The warnings for bad lines `first` to `last` of `source`.
std::vector<std::string> bad_line_warnings(const std::string& source, int first, int last) {
    std::vector<std::string> out;
    // Both ends are included and lines count from 1: 2 to 4 gives three warnings.
    for (int n = first; n <= last; ++n)
        out.push_back("config: " + source + " line " + std::to_string(n) + ": " + bad_key);
    return out;
}

// `pattern` with its `#` replaced by 0, 1, ... `count` - 1.
std::vector<std::string> numbered_list(const std::string& pattern, int count) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) {
        std::string line = pattern;
        // Only the first `#` is replaced, and a pattern without one makes `replace` throw
        // std::out_of_range.
        line.replace(line.find('#'), 1, std::to_string(i));
        out.push_back(line);
    }
    return out;
}
// The items are joined with nothing between them, so a pattern for a file must bring its own line
// ends: `s# = 1\n` twice gives the lines `s0 = 1` and `s1 = 1`.
std::string numbered(const std::string& pattern, int count) {
    std::string text;
    for (const std::string& line : numbered_list(pattern, count)) text += line;
    return text;
}
std::vector<std::string> numbered_warnings(const std::string& pattern, int count) {
    return numbered_list("config: " + pattern, count);
}

// `a` is a copy, so a chain of lists joins up in reading order and leaves its inputs as they were.
std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class StartupWarningLimitTest : public ModuleTest {
  protected:
    const ModEntry* mod_under_test() const override { return &quiet_mod; }
    std::vector<std::string> config_lines() const {
        std::vector<std::string> out;
        for (const std::string& line : log_messages())
            if (line.rfind("config: ", 0) == 0) out.push_back(line);
        return out;
    }
};

TEST_F(StartupWarningLimitTest, EachSourceListsAHundredAndCountsTheRest) {
    struct Case {
        const char* what;
        std::string host_text, mirel_toml, settings_toml;
        std::vector<std::string> warnings; // after the summary line
    };
    const Case cases[] = {
        {"a hundred bad lines are all listed", "", bad_lines(100), "",
         bad_line_warnings("mirel.toml", 1, 100)},
        {"the hundred and first is counted", "", bad_lines(101), "",
         bad_line_warnings("mirel.toml", 1, 100) +
             std::vector<std::string>{"config: 1 more problem(s) in mirel.toml not listed"}},
        {"each source has a hundred of its own", bad_lines(120), "enabled = yes\n" + bad_lines(3),
         bad_lines(40000),
         bad_line_warnings("embedded config", 1, 100) +
             std::vector<std::string>{"config: 20 more problem(s) in embedded config not listed"} +
             bad_line_warnings("mirel.toml", 2, 4) + bad_line_warnings("settings.toml", 1, 100) +
             std::vector<std::string>{"config: 39900 more problem(s) in settings.toml not listed"}},
        {"settings.toml's bad lines and ignored sections share its hundred", "", "",
         bad_lines(90) + numbered("[s#]\nx = 1\n", 20),
         bad_line_warnings("settings.toml", 1, 90) +
             numbered_warnings("settings.toml: section `[s#]` ignored (only [mod...] and [keys] "
                               "are read there)",
                               10) +
             std::vector<std::string>{"config: 10 more problem(s) in settings.toml not listed"}},
        {"[mirel], the section names and [keys] have a hundred each", "",
         numbered("s# = 1\n", 105) + numbered("[u#]\nx = 1\n", 102) + "[keys]\n" +
             numbered("g# = F1\n", 101),
         "",
         numbered_warnings("unknown setting `mirel.s#`", 100) +
             std::vector<std::string>{"config: 5 more problem(s) in [mirel] not listed"} +
             numbered_warnings("unknown section `[u#]` (known: [mirel], [keys], [mod], [speech])",
                               100) +
             std::vector<std::string>{"config: 2 more problem(s) in section names not listed"} +
             numbered_warnings("`keys.g#`: no action has that name", 100) +
             std::vector<std::string>{"config: 1 more problem(s) in [keys] not listed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Set up and torn down once per case, so that each list of warnings belongs to one start
        // only.
        SetUp();
        // All three sources must be in place before input_call, which is what starts the module
        // and reads them.
        mod.set_host_config(c.host_text);
        if (!c.mirel_toml.empty()) sim::write_text_file(game_path("mirel.toml"), c.mirel_toml);
        if (!c.settings_toml.empty()) {
            sim::make_directory(game_path("mods"));
            sim::make_directory(game_path("mods/quiet"));
            sim::write_text_file(game_path("mods/quiet/settings.toml"), c.settings_toml);
        }
        mod.input_call();
        std::vector<std::string> lines = config_lines();
        ASSERT_FALSE(lines.empty());
        // The first line is the summary of what was read. The ASSERT before this keeps `begin() +
        // 1` valid.
        EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()), c.warnings);
        EXPECT_EQ(mod.queue_action("nothing"), module::no_such_action); // running
        TearDown();
    }
}

} // namespace
} // namespace mirel::testing
