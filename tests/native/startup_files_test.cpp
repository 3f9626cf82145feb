// Start-up's configuration files when they can't be read whole: the file is not used, and
// one warning names it and says why.
#include "module_fixture.h"

#include "mirel/mod.h"

#include <string>
#include <vector>

namespace mirel::testing {
namespace {

void quiet_mod_setup(ModDefinition&) {}
constexpr ModEntry quiet_mod = {"quiet", "1.0", &quiet_mod_setup};

class StartupFilesTest : public ModuleTest {
  protected:
    const ModEntry* mod_under_test() const override { return &quiet_mod; }
    std::vector<std::string> config_lines() const {
        std::vector<std::string> out;
        for (const std::string& line : log_messages())
            if (line.rfind("config: ", 0) == 0) out.push_back(line);
        return out;
    }
};

// `enabled = false`, then a comment up to `size` bytes: if any of it were used the runtime
// would stop.
std::string disabling_file(std::size_t size) {
    std::string text = "enabled = false\n";
    text.resize(size, '#');
    return text;
}

// Saved settings for the mod, then comments up to `size` bytes.
std::string saved_settings(std::size_t size) {
    std::string text = "[mod]\nlevel = 3\n";
    text.resize(size, '#');
    return text;
}

TEST_F(StartupFilesTest, AFileThatCantBeReadWholeIsNotUsed) {
    const std::string saved = "mods/quiet/settings.toml";
    struct Case {
        const char* what;
        std::string file;
        std::string content;
        long reads_that_work; // -1: every read works
        bool running;
        std::vector<std::string> config;
    };
    const Case cases[] = {
        {"mirel.toml at its limit",
         "mirel.toml",
         disabling_file(65536),
         -1,
         false,
         {"config: embedded 0 bytes, mirel.toml read"}},
        {"mirel.toml one byte over",
         "mirel.toml",
         disabling_file(65537),
         -1,
         true,
         {"config: embedded 0 bytes, mirel.toml not read",
          "config: mirel.toml is larger than 65536 bytes; not read"}},
        {"mirel.toml whose second read fails",
         "mirel.toml",
         disabling_file(3000),
         1,
         true,
         {"config: embedded 0 bytes, mirel.toml not read",
          "config: mirel.toml: file error: reading stopped part-way; not read"}},
        {"settings.toml read whole",
         saved,
         saved_settings(5000),
         -1,
         true,
         {"config: embedded 0 bytes, mirel.toml not found",
          "config: 1 saved setting(s) read from mods\\quiet\\settings.toml"}},
        {"settings.toml whose last read fails",
         saved,
         saved_settings(5000),
         1, // the read that would find the end fails
         true,
         {"config: embedded 0 bytes, mirel.toml not found",
          "config: settings.toml: file error: reading stopped part-way; not read"}},
        {"settings.toml over 16 MiB",
         saved,
         saved_settings((16u << 20) + 1),
         -1,
         true,
         {"config: embedded 0 bytes, mirel.toml not found",
          "config: settings.toml is larger than 16777216 bytes; not read"}},
    };
    for (const Case& c : cases) {
        SetUp();
        sim::make_directory(game_path("mods"));
        sim::make_directory(game_path("mods/quiet"));
        sim::write_text_file(game_path(c.file), c.content);
        host().fail_reads_after(c.reads_that_work);
        mod.input_call();
        host().fail_reads_after(-1);
        EXPECT_EQ(config_lines(), c.config) << c.what;
        EXPECT_EQ(mod.queue_action("nothing") == module::no_such_action, c.running) << c.what;
    }
}

} // namespace
} // namespace mirel::testing
