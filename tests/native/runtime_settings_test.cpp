// The [mirel] and [speech] settings: readers, defaults, ranges and the warnings they give.
#include "module_fixture.h"

#include "config/parse.h"
#include "settings/runtime_settings.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace mirel::testing {
namespace {

// Copies by length, so the text needs no terminating zero and the result stays valid after its
// source is gone.
std::string str(Str s) {
    return std::string(s.data(), s.size());
}

// Parses each text and appends its entries, as start-up merges its sources.
Vec<ConfigEntry> merge(const std::vector<std::string>& texts) {
    Vec<ConfigEntry> merged;
    for (const std::string& text : texts) {
        config::ParseResult parsed = config::parse(Str(text.data(), text.size()));
        // Syntax errors fail the test here, so the warnings compared later come from the settings
        // readers alone.
        EXPECT_TRUE(parsed.errors.empty()) << text;
        // Entries keep the order of the texts and of the lines within them, which decides which
        // value wins when a key is written twice.
        for (ConfigEntry& e : parsed.entries) merged.push(std::move(e));
    }
    return merged;
}

std::vector<std::string> strings(const config::Warnings& list) {
    std::vector<std::string> out;
    for (const String& s : list.lines()) out.push_back(str(s));
    return out;
}

class ConfigSettingsTest : public ::testing::Test {
  protected:
    void SetUp() override { use_host_services(); }

    // Reads one set of settings from the merged texts and leaves its warnings in the member below,
    // replacing those of the call before; check them before calling again.
    RuntimeSettings runtime(const std::vector<std::string>& texts) {
        config::Warnings list;
        RuntimeSettings settings = settings::read_runtime_settings(merge(texts), list);
        warnings = strings(list);
        return settings;
    }
    SpeechSettings speech(const std::vector<std::string>& texts) {
        config::Warnings list;
        SpeechSettings settings = settings::read_speech_settings(merge(texts), list);
        warnings = strings(list);
        return settings;
    }

    std::vector<std::string> warnings;
};

// An empty list of texts gives no entries at all, so what comes back is the defaults, without
// warnings. Refused values in the later tables fall back to these same numbers.
TEST_F(ConfigSettingsTest, DefaultsWithNothingWritten) {
    RuntimeSettings s = runtime({});
    EXPECT_TRUE(s.enabled);
    EXPECT_TRUE(s.log_file);
    EXPECT_EQ(s.model_wait_ms, 5000u);
    EXPECT_TRUE(s.update);
    EXPECT_EQ(s.profile_ms, 0u);
    EXPECT_FALSE(s.profile_actions);
    EXPECT_TRUE(s.pad_menu);
    EXPECT_EQ(s.pad_menu_hold_ms, 600u);
    EXPECT_EQ(s.pad_menu_chord, 0x0022);
    EXPECT_TRUE(s.game_language.empty());
    EXPECT_TRUE(warnings.empty());

    SpeechSettings sp = speech({});
    EXPECT_TRUE(sp.enabled);
    EXPECT_EQ(sp.mode, SpeechMode::Auto);
    EXPECT_EQ(sp.size, 1.0f);
    EXPECT_EQ(sp.secs, 0.0f);
    EXPECT_EQ(sp.distance, 25.0f);
    EXPECT_TRUE(sp.ambient);
    EXPECT_TRUE(warnings.empty());
}

// One text, a predicate on the settings read from it, and the complete list of warnings expected,
// in order.
struct RuntimeCase {
    std::string text;
    std::function<bool(const RuntimeSettings&)> holds;
    std::vector<std::string> warnings;
};

// Number rows try both sides of a limit: a model wait of 60000 is taken, while 60001 is refused
// and leaves the default of 5000. Hexadecimal is read too, so 0x3E8 is 1000, and the largest
// 64-bit number is still accepted for profile_ms. A number with letters after it is refused as a
// whole, not read up to the letters.
TEST_F(ConfigSettingsTest, RuntimeValuesAndTheirWarnings) {
    using S = const RuntimeSettings&;
    // Lines before any header belong to [mirel], and section names, keys and switch words ignore
    // case. A dotted key such as ui.scale names its section itself. An unknown section is reported
    // once, in lower case, under the part before the first dot, so [foo], [foo.bar] and a second
    // [foo] give one warning. Keys in [keys], [mod] and [speech] are passed over even when their
    // values are bad, but [mirel.x] counts as an unknown setting of [mirel]. The keys language and
    // runtime are accepted without a warning.
    const std::vector<RuntimeCase> cases = {
        {"profile_ms = 0x3E8", [](S s) { return s.profile_ms == 1000; }, {}},
        {"profile_ms = 18446744073709551615", [](S s) { return s.profile_ms == ~u64{0}; }, {}},
        {"profile_ms = 12ab",
         [](S s) { return s.profile_ms == 0; },
         {"bad value for `mirel.profile_ms`: 12ab"}},
        {"enabled = ON", [](S s) { return s.enabled; }, {}},
        {"[MIREL]\nEnabled = off", [](S s) { return !s.enabled; }, {}},
        {"enabled = enable",
         [](S s) { return s.enabled; },
         {"bad value for `mirel.enabled`: enable"}},
        {"log_file = no\nupdate = 0\nprofile_actions = yes\npad_menu = false",
         [](S s) { return !s.log_file && !s.update && s.profile_actions && !s.pad_menu; },
         {}},
        {"model_wait_ms = 60000", [](S s) { return s.model_wait_ms == 60000; }, {}},
        {"model_wait_ms = 0", [](S s) { return s.model_wait_ms == 0; }, {}},
        {"model_wait_ms = 60001",
         [](S s) { return s.model_wait_ms == 5000; },
         {"bad value for `mirel.model_wait_ms`: 60001"}},
        {"pad_menu_hold_ms = 5000", [](S s) { return s.pad_menu_hold_ms == 5000; }, {}},
        {"pad_menu_hold_ms = 5001",
         [](S s) { return s.pad_menu_hold_ms == 600; },
         {"bad value for `mirel.pad_menu_hold_ms`: 5001"}},
        // The value is shown as the file gave it, quotes resolved, inner spaces kept.
        {"pad_menu_hold_ms = \" -1 \"",
         [](S s) { return s.pad_menu_hold_ms == 600; },
         {"bad value for `mirel.pad_menu_hold_ms`:  -1 "}},
        {"pad_menu_chord = L3+R3", [](S s) { return s.pad_menu_chord == 0x00C0; }, {}},
        {"pad_menu_chord = A",
         [](S s) { return s.pad_menu_chord == 0x0022; },
         {"bad value for `mirel.pad_menu_chord`: A (a chord needs at least two buttons)"}},
        {"pad_menu_chord = LB+LT",
         [](S s) { return s.pad_menu_chord == 0x0022; },
         {"bad value for `mirel.pad_menu_chord`: LB+LT (triggers (LT / RT) can't be in a chord)"}},
        {"game_language = AUTO", [](S s) { return s.game_language.empty(); }, {}},
        {"game_language = \"   \"", [](S s) { return s.game_language.empty(); }, {}},
        {"game_language = \" French \"", [](S s) { return s.game_language == Str("French"); }, {}},
        {"game_language = automatic", [](S s) { return s.game_language == Str("automatic"); }, {}},
        {"language = de\nruntime = 3", [](S s) { return s.enabled; }, {}},
        {"colour = red", [](S s) { return s.enabled; }, {"unknown setting `mirel.colour`"}},
        {"[mirel.extra]\nname = x",
         [](S s) { return s.enabled; },
         {"unknown setting `mirel.extra.name`"}},
        // One warning per key, in the order the keys first appear, with the last value.
        {"zeta = 1\nenabled = bad1\nalpha = 2\nenabled = bad2",
         [](S s) { return s.enabled; },
         {"unknown setting `mirel.zeta`", "bad value for `mirel.enabled`: bad2",
          "unknown setting `mirel.alpha`"}},
        {"enabled = nope\n[foo]\na = 1\n[foo.bar]\nb = 2\n[Baz]\nc = 3\n[foo]\nd = 4",
         [](S s) { return s.enabled; },
         {"bad value for `mirel.enabled`: nope",
          "unknown section `[foo]` (known: [mirel], [keys], [mod], [speech])",
          "unknown section `[baz]` (known: [mirel], [keys], [mod], [speech])"}},
        {"ui.scale = 2\nmodx.a = 1",
         [](S s) { return s.enabled; },
         {"unknown section `[ui]` (known: [mirel], [keys], [mod], [speech])",
          "unknown section `[modx]` (known: [mirel], [keys], [mod], [speech])"}},
        {"[keys]\nmenu = F9\n[mod]\na = 1\n[mod.sub]\nb = 2\n[speech]\nsize = 9\n[mirel.x]\nk = 1",
         [](S s) { return s.enabled; },
         {"unknown setting `mirel.x.k`"}},
    };
    // Every row is read from scratch, so no setting carries over. The warnings are compared as
    // whole lists: an extra, missing or misplaced one fails the row, and the text is printed to
    // identify it.
    for (const RuntimeCase& c : cases) {
        RuntimeSettings s = runtime({c.text});
        EXPECT_TRUE(c.holds(s)) << c.text;
        EXPECT_EQ(warnings, c.warnings) << c.text;
    }
}

// Sources are merged key by key: the second text turns enabled back on, while the wait of 100 from
// the first stays because the second doesn't mention it.
TEST_F(ConfigSettingsTest, LaterSourceWins) {
    RuntimeSettings s =
        runtime({"enabled = false\nmodel_wait_ms = 100", "[mirel]\nenabled = true"});
    EXPECT_TRUE(s.enabled);
    EXPECT_EQ(s.model_wait_ms, 100u);
    // A bad later value is reported and the default stays, not the earlier good value.
    s = runtime({"model_wait_ms = 100", "model_wait_ms = 70000"});
    EXPECT_EQ(s.model_wait_ms, 5000u);
    EXPECT_EQ(warnings, std::vector<std::string>{"bad value for `mirel.model_wait_ms`: 70000"});
}

// Same shape as the runtime table's rows, but with a predicate on the speech settings.
struct SpeechCase {
    std::string text;
    std::function<bool(const SpeechSettings&)> holds;
    std::vector<std::string> warnings;
};

// Both ends of a range are accepted and the nearest tried value outside falls back to the default:
// size takes 0.5 and 2 but not 0.49 or 2.01, and distance takes 2 and 100 but not 1.9 or 100.5.
// The accepted fractions have exact binary forms, so comparing floats with == is reliable here.
TEST_F(ConfigSettingsTest, SpeechValuesAndTheirWarnings) {
    using S = const SpeechSettings&;
    // Modes are matched without regard to case or surrounding blanks, in the singular or the
    // plural. Not-a-number needs its own row because it compares false with both limits, so a
    // check that only looks for values below or above the range would let it through. When mode is
    // written twice the later value wins silently. The last row has an unknown section and a size
    // under [mirel], and gives no warnings from this reader.
    const std::vector<SpeechCase> cases = {
        {"[speech]\nmode = Subtitles", [](S s) { return s.mode == SpeechMode::Subtitles; }, {}},
        {"[speech]\nmode = subtitle", [](S s) { return s.mode == SpeechMode::Subtitles; }, {}},
        {"[speech]\nmode = \" BUBBLE \"", [](S s) { return s.mode == SpeechMode::Bubbles; }, {}},
        {"[speech]\nmode = bubbles", [](S s) { return s.mode == SpeechMode::Bubbles; }, {}},
        {"[speech]\nmode = bubbles\nmode = Auto",
         [](S s) { return s.mode == SpeechMode::Auto; },
         {}},
        {"[speech]\nmode = screen",
         [](S s) { return s.mode == SpeechMode::Auto; },
         {"bad value for `speech.mode`: screen"}},
        {"[speech]\nsize = 3",
         [](S s) { return s.size == 1.0f; },
         {"bad value for `speech.size`: 3"}},
        {"[speech]\nsize = 0.5", [](S s) { return s.size == 0.5f; }, {}},
        {"[speech]\nsize = 2", [](S s) { return s.size == 2.0f; }, {}},
        {"[speech]\nsize = 2.01",
         [](S s) { return s.size == 1.0f; },
         {"bad value for `speech.size`: 2.01"}},
        {"[speech]\nsize = 0.49",
         [](S s) { return s.size == 1.0f; },
         {"bad value for `speech.size`: 0.49"}},
        {"[speech]\nsize = nan",
         [](S s) { return s.size == 1.0f; },
         {"bad value for `speech.size`: nan"}},
        {"[speech]\nsecs = 30", [](S s) { return s.secs == 30.0f; }, {}},
        {"[speech]\nsecs = 30.5",
         [](S s) { return s.secs == 0.0f; },
         {"bad value for `speech.secs`: 30.5"}},
        {"[speech]\nsecs = 4.5", [](S s) { return s.secs == 4.5f; }, {}},
        {"[speech]\ndistance = 2\n", [](S s) { return s.distance == 2.0f; }, {}},
        {"[speech]\ndistance = 100.0", [](S s) { return s.distance == 100.0f; }, {}},
        {"[speech]\ndistance = 100.5",
         [](S s) { return s.distance == 25.0f; },
         {"bad value for `speech.distance`: 100.5"}},
        {"[speech]\ndistance = 1.9",
         [](S s) { return s.distance == 25.0f; },
         {"bad value for `speech.distance`: 1.9"}},
        {"[speech]\nenabled = no\nambient = off", [](S s) { return !s.enabled && !s.ambient; }, {}},
        {"[speech]\nambient = maybe",
         [](S s) { return s.ambient; },
         {"bad value for `speech.ambient`: maybe"}},
        {"[speech]\ncolour = red",
         [](S s) { return s.size == 1.0f; },
         {"unknown setting `speech.colour`"}},
        // Other sections are none of the speech reader's business.
        {"[foo]\nx = 1\n[mirel]\nsize = 3", [](S s) { return s.size == 1.0f; }, {}},
    };
    // Only the speech reader runs here, so each list holds its warnings alone.
    for (const SpeechCase& c : cases) {
        SpeechSettings s = speech({c.text});
        EXPECT_TRUE(c.holds(s)) << c.text;
        EXPECT_EQ(warnings, c.warnings) << c.text;
    }
}

} // namespace
} // namespace mirel::testing
