// Scenario files: what each kind of line becomes, and every line that is not one named by its
// number with the problem.
#include "scenario/input_names.h"
#include "scenario/script.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using namespace sim::scenario;

// Checks the scenario parser by itself, with no game or module: text goes in, and the parsed
// commands or the error are compared. Whole scripts go through parse_script, which also numbers
// the lines and keeps the order rules between them, while single lines go through parse_line.
// Either result is a variant of success or ParseError, so tests look at which one it holds before
// they take it out. Key, button and value names are checked against tables, with rows for names
// that must be refused. The helper here serves lines that ought to parse: it reports a parse error
// as a test failure and then returns an empty command.
Command only_command(const std::string& line) {
    auto parsed = parse_line(line, 1, false);
    if (auto* error = std::get_if<ParseError>(&parsed))
        ADD_FAILURE() << line << ": " << error->message;
    return std::get_if<Command>(&parsed) ? std::get<Command>(parsed) : Command{};
}

// A script that must be refused, the line the error must name, counted from 1, and the exact
// message without the file and line prefix.
struct ErrorCase {
    const char* script;
    int line;
    const char* message;
};

TEST(ScenarioScript, LinesThatAreNoCommandNameTheirLineAndTheProblem) {
    const ErrorCase cases[] = {
        {"frames 2\njump 3\n", 2, "unknown command `jump`"},
        {"# a comment\n\n  tap F13\n", 3, "unknown key name `F13`"},
        {"tap Down Ctrl+Shift+Up F5+F6\n", 1, "unknown key name `F5+F6`"},
        {"press Ctrl-F5\n", 1, "unknown key name `Ctrl-F5`"},
        {"tap \"F10\"\n", 1, "unknown key name `F10`"},
        {"frames 1x\n", 1, "bad number `1x`"},
        {"frames 0\n", 1, "frame count out of range: 0"},
        {"set stamina lots\n", 1, "bad number `lots`"},
        {"expect rank.32 = 1e\n", 1, "bad number `1e`"},
        {"expect weapon = 0x1G\n", 1, "bad number `0x1G`"},
        {"set weapon 0x100000000\n", 1, "bad number `0x100000000`"},
        {"set weapon 0x\n", 1, "bad number `0x`"},
        {"train 32 4.5\n", 1, "bad number `4.5`"},
        {"train 37 10\n", 1, "no character attribute 37 (0 to 36)"},
        {"print log 0\n", 1, "bad number `0`"},
        {"print bus 257\n", 1, "bad number `257`"},
        {"expect log contains \"unfinished\n", 1, "missing closing quote"},
        {"frames\nprint \"a \\\" b\n", 2, "missing closing quote"},
        {"wait 3\n", 1, "bad duration `3` (say 250ms or 3s)"},
        {"wait -1s\n", 1, "bad duration `-1s` (say 250ms or 3s)"},
        {"expect rank.37 = 1\n", 1, "unknown game value `rank.37`"},
        {"set meter.2 50\n", 1, "unknown game value `meter.2`"},
        {"expect app.strength = 1\n", 1, "unknown game value `app.strength`"},
        {"expect rank.32 =< 1\n", 1, "bad comparison `=<` (=, !=, <, <=, >, >=)"},
        {"pad tap LT\n", 1, "unknown button `LT`"},
        {"pad hold A\n", 1, "`pad` takes press, release or tap and a button"},
        {"gameinput tap LT\n", 1, "unknown button `LT`"},
        {"gameinput A\n", 1, "`gameinput` takes press, release or tap and a button"},
        {"gameinput stick 0\n", 1, "`gameinput stick` takes x and y, -1 to 1"},
        {"gameinput stick 0 1.5\n", 1, "bad stick value `1.5` (-1 to 1)"},
        {"gameinput stick left 0\n", 1, "bad stick value `left` (-1 to 1)"},
        {"queue\n", 1, "`queue` takes one action name"},
        {"spawn truck t\n", 1, "`spawn` takes vehicle or ped and a name"},
        {"enter car back\n", 1, "bad seat `back` (driver or 0 to 14)"},
        {"enter car 15\n", 1, "bad seat `15` (driver or 0 to 14)"},
        {"weapon pistol\n", 1, "`weapon` takes a weapon hash or none"},
        {"weapon 0x1G\n", 1, "`weapon` takes a weapon hash or none"},
        {"waypoint 30\n", 1, "`waypoint` takes 2 number(s)"},
        {"move 1 2 z\n", 1, "bad number `z`"},
        {"settings locked\n", 1, "`settings` takes busy or free"},
        {"expect log has \"x\"\n", 1,
         "`expect log` takes contains, equals or lacks and a text, or count, a number and a "
         "text"},
        {"expect help\n", 1, "`expect help` takes one quoted text, or none"},
        {"expect help nothing\n", 1, "`expect help` takes one quoted text, or none"},
        {"print help now\n", 1,
         "`print` takes a quoted text, menu, notifications, help, images, speech, subtitles, "
         "values [VALUE...], log [MOD] [N] or file \"PATH\""},
        {"print log mirel-wave 20 more\n", 1,
         "`print` takes a quoted text, menu, notifications, help, images, speech, subtitles, "
         "values [VALUE...], log [MOD] [N] or file \"PATH\""},
        {"print log mirel-wave 0\n", 1, "bad number `0`"},
        {"expect log mirel-wave has \"x\"\n", 1,
         "`expect log` takes contains, equals or lacks and a text, or count, a number and a "
         "text"},
        {"expect image logo at 1 2 3 4\n", 1,
         "`expect image` takes a quoted name and at X Y WIDTH HEIGHT, or none"},
        {"expect image \"logo\" at 1 2 3\n", 1,
         "`expect image` takes a quoted name and at X Y WIDTH HEIGHT, or none"},
        {"expect image \"logo\" at 1 2 wide 4\n", 1, "bad number `wide`"},
        {"restart now\n", 1, "`restart` takes nothing"},
        {"type \"a+b\"\n", 1, "can't type `+`"},
        {"expect menu row \"Strength\"\n", 1,
         "`expect menu row` takes a quoted label and a quoted value"},
        {"expect log count many \"x\"\n", 1, "bad number `many`"},
        {"expect file \"../x\" contains \"a\"\n", 1,
         "the path `../x` is not a relative path inside the game folder"},
        {"expect file store.txt contains \"a\"\n", 1, "`expect file` takes a quoted path first"},
        {"print file \"/etc/passwd\"\n", 1,
         "the path `/etc/passwd` is not a relative path inside the game folder"},
        {"\"frames\"\n", 1, "a line starts with a command"},
        {"frames 2\nconfig \"log_file = true\"\n", 2,
         "`config` comes before the game's first step"},
        {"queue max_all\nfile \"a.txt\" \"x\"\n", 2, "`file` comes before the game's first step"},
        {"file \"../mirel.toml\" \"x\"\n", 1,
         "the path `../mirel.toml` is not a relative path inside the game folder"},
        {"file \"/etc/passwd\" \"x\"\n", 1,
         "the path `/etc/passwd` is not a relative path inside the game folder"},
        {"file \"C:\\\\x.txt\" \"x\"\n", 1,
         "the path `C:\\x.txt` is not a relative path inside the game folder"},
        {"file \"mods//x.txt\" \"x\"\n", 1,
         "the path `mods//x.txt` is not a relative path inside the game folder"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.script);
        auto parsed = parse_script(c.script, "demo.txt");
        // The assertion comes before std::get, which would throw on a script that parsed. It
        // leaves the whole test, so the rows after a failing one are not tried; the trace names
        // the row that stopped it.
        ASSERT_TRUE(std::holds_alternative<ParseError>(parsed));
        const ParseError& error = std::get<ParseError>(parsed);
        // The location prefix is built by the same function that joins file, line and message, so
        // its format is checked too: "demo.txt:2: unknown command `jump`".
        EXPECT_EQ(where("demo.txt", error.line, error.message),
                  "demo.txt:" + std::to_string(c.line) + ": " + c.message);
    }
}

TEST(ScenarioScript, PrintsAndConfigBeforeTheFirstStepAreFineAndCommentsAreNotCommands) {
    // Print and config may come before file because neither is a step of the game. The hash sign
    // inside the quotes has to stay part of the text, while those outside start a note.
    auto parsed = parse_script("print \"setup\"   # shown first\nconfig \"a = 1\"\n"
                               "file \"mods/x/settings.toml\" \"k = \\\"#1\\\"\\n\"\n"
                               "\n# only a comment\nframes 3 # three\n",
                               "s.txt");
    ASSERT_TRUE(std::holds_alternative<Script>(parsed)) << std::get<ParseError>(parsed).message;
    const Script& script = std::get<Script>(parsed);
    ASSERT_EQ(script.commands.size(), 4u);
    // The kept source is the command alone, without the spaces and the note after it.
    EXPECT_EQ(script.commands[0].source, "print \"setup\"");
    EXPECT_EQ(std::get<Config>(script.commands[1].action).text, "a = 1");
    const auto& file = std::get<WriteFile>(script.commands[2].action);
    EXPECT_EQ(file.path, "mods/x/settings.toml");
    // Escapes are resolved inside quotes: the backslashes before the inner quotes are gone and the
    // final \n has become a real line break.
    EXPECT_EQ(file.text, "k = \"#1\"\n");
    EXPECT_EQ(script.commands[3].line, 6);
    EXPECT_EQ(script.commands[3].source, "frames 3");
    EXPECT_EQ(std::get<Frames>(script.commands[3].action).count, 3);
}

TEST(ScenarioScript, AFileFromAWindowsEditorReadsTheSame) {
    // The text starts with a UTF-8 byte order mark and ends its lines with CR LF. The mark is a
    // string literal of its own because the f of "frames" is a hex digit and would otherwise be
    // read as part of the last \x escape.
    auto parsed = parse_script("\xEF\xBB\xBF"
                               "frames 2\r\nexpect log contains \"a b\"\r\n",
                               "w.txt");
    ASSERT_TRUE(std::holds_alternative<Script>(parsed)) << std::get<ParseError>(parsed).message;
    const Script& script = std::get<Script>(parsed);
    ASSERT_EQ(script.commands.size(), 2u);
    EXPECT_EQ(std::get<Frames>(script.commands[0].action).count, 2);
    EXPECT_EQ(std::get<ExpectLog>(script.commands[1].action).text, "a b");
    // The carriage return must not remain at the end of the source.
    EXPECT_EQ(script.commands[1].source, "expect log contains \"a b\"");
}

TEST(ScenarioScript, KeysTakeTheRuntimesNamesAndAliasesInAnyCase) {
    // An empty list of key codes means that the text is refused.
    struct Case {
        const char* text;
        std::vector<std::uint8_t> vks;
    };
    // Modifiers come first in the result whatever the order in the text, so "F5 + control" gives
    // the same codes as "Ctrl+F5". A modifier may stand alone, but a trailing plus or a second
    // ordinary key is refused. Function keys run from F1 to F12 without leading zeros: F10 is 0x70
    // + 9 = 0x79, while F0, F01 and F13 give nothing.
    const Case cases[] = {
        {"F10", {0x79}},
        {"esc", {0x1B}},
        {"Return", {0x0D}},
        {"backspace", {0x08}},
        {"PgDn", {0x22}},
        {"Num5", {0x65}},
        {"numpad0", {0x60}},
        {"NumpadStar", {0x6A}},
        {"a", {0x41}},
        {"7", {0x37}},
        {"Period", {0xBE}},
        {"F1", {0x70}},
        {"f12", {0x7B}},
        {"Ctrl+F5", {0x11, 0x74}},
        {"F5 + control", {0x11, 0x74}},
        {"Shift+Alt+Up", {0x10, 0x12, 0x26}},
        {"Ctrl", {0x11}},
        {"F13", {}},
        {"F0", {}},
        {"F01", {}},
        {"Numpad10", {}},
        {"F5+F6", {}},
        {"Ctrl+", {}},
        {"", {}},
        {"Enterr", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(key_combination(c.text), c.vks) << c.text;
}

TEST(ScenarioScript, PadButtonsBecomeTheGamesOwnButtonBits) {
    struct Case {
        const char* text;
        std::optional<std::uint32_t> bits;
    };
    // Combined buttons are joined by OR: View+DPadDown gives bits 8 and 14, which is 0x4100. Case
    // does not matter, a space or underscore may separate the words, and names from different
    // controllers can share a bit, as A and cross do. One unknown or empty part makes the whole
    // text fail, so there is no partial result.
    const Case cases[] = {
        {"A", 1u << 6},
        {"cross", 1u << 6},
        {"View+DPadDown", (1u << 8) | (1u << 14)},
        {"left thumb", 1u << 9},
        {"RIGHT_STICK", 1u << 10},
        {"Start", 1u << 11},
        {"Up + Left", (1u << 12) | (1u << 15)},
        {"LB+RB", (1u << 2) | (1u << 3)},
        {"Triangle", 1u << 4},
        {"LT", std::nullopt},
        {"A+", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(pad_buttons(c.text), c.bits) << c.text;
}

TEST(ScenarioScript, TheSameNamesBecomeGameInputsButtonBits) {
    struct Case {
        const char* text;
        std::optional<std::uint32_t> bits;
    };
    // The bits differ from those in the test above: View+DPadDown is 0x4100 for the game but 0x2 |
    // 0x80 = 0x82 here, so the two functions can't replace each other. A+B+X+Y is 0x4 + 0x8 + 0x10
    // + 0x20 = 0x3C.
    const Case cases[] = {
        {"Menu", 0x1},
        {"View+DPadDown", 0x2 | 0x80},
        {"A+B+X+Y", 0x3C},
        {"Up+Left+Right", 0x40 | 0x100 | 0x200},
        {"LB+RB", 0x400 | 0x800},
        {"L3+R3", 0x1000 | 0x2000},
        {"LT", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(game_input_buttons(c.text), c.bits) << c.text;
}

TEST(ScenarioScript, GameValueNamesTakeTheirIndexOrNameAndNothingElse) {
    using K = GameValue::Kind;
    // The index is the written number for ranks, points, meters and flags. For names with a word
    // after the dot it is the place of that word in its list, counted from 0, so app.weight is 3
    // and position.z is 2. Values without either have index 0.
    struct Case {
        const char* text;
        K kind;
        std::uint32_t index;
    };
    const Case names[] = {
        {"rank.0", K::rank, 0},
        {"rank.36", K::rank, 36},
        {"points.7", K::points, 7},
        {"app.weight", K::app, 3},
        {"stamina", K::stamina, 0},
        {"stamina_recharge", K::stamina_recharge, 0},
        {"lung", K::lung, 0},
        {"meter.1", K::meter, 1},
        {"meter.0.level", K::meter_level, 0},
        {"meter.1.unlocked", K::meter_unlocked, 1},
        {"flag.65535", K::flag, 65535},
        {"stat.STAMINA/SP0", K::stat, 0},
        {"wanted", K::wanted, 0},
        {"seat", K::seat, 0},
        {"in_vehicle", K::in_vehicle, 0},
        {"position.x", K::position, 0},
        {"position.z", K::position, 2},
        {"waypoint", K::waypoint, 0},
        {"waypoint.y", K::waypoint_at, 1},
        {"entities.ped", K::entities, 0},
        {"entities.building", K::entities, 2},
        {"language", K::language, 0},
        {"settings_busy", K::settings_busy, 0},
    };
    for (const Case& c : names) {
        SCOPED_TRACE(c.text);
        // The action belongs to a temporary command, so the value is copied out before that
        // command is gone.
        auto v = std::get<SetValue>(only_command(std::string("set ") + c.text + " 1").action).value;
        EXPECT_EQ(v.kind, c.kind);
        EXPECT_EQ(v.index, c.index);
        // The value keeps the name as it was written, which lets later messages quote it.
        EXPECT_EQ(v.text, c.text);
    }
    // These names are near misses: an index one too high, a sign or letter in the number, a
    // missing part after the dot, an extra part on a value that takes none, or a plural. Unlike
    // key names, axis letters depend on case, so position.X is refused. A waypoint has x and y but
    // no z.
    for (const char* bad :
         {"rank.37",      "rank.",         "rank.-1",        "rank.+1",           "rank.1x",
          "flag.65536",   "meter.2.level", "meter.1.levels", "meter.1.",          "app.",
          "app.strength", "stat.",         "stat./SP0",      "stamina.0",         "staminas",
          "points",       "position",      "position.",      "position.w",        "position.X",
          "waypoint.z",   "waypoint.",     "entities.",      "entities.vehicles", "entities.1",
          "seat.0"}) {
        SCOPED_TRACE(bad);
        auto parsed = parse_line(std::string("set ") + bad + " 1", 1, false);
        ASSERT_TRUE(std::holds_alternative<ParseError>(parsed));
        EXPECT_EQ(std::get<ParseError>(parsed).message,
                  std::string("unknown game value `") + bad + "`");
    }
}

TEST(ScenarioScript, EveryCommandHasItsUsageAndTheUsageNamesACommand) {
    for (const std::string& usage : command_usages()) {
        SCOPED_TRACE(usage);
        // The command is the first word of its usage. A usage without a space has find return
        // npos, and substr then takes the whole text.
        std::string command = usage.substr(0, usage.find(' '));
        auto parsed = parse_line(command, 1, false);
        // The bare word may well fail to parse for lack of arguments, and that is accepted. Only
        // the answer that the command is unknown counts as a failure.
        if (auto* error = std::get_if<ParseError>(&parsed)) {
            EXPECT_NE(error->message, "unknown command `" + command + "`");
        }
        // The lookup goes by the first word alone, so the made-up arguments do not matter. Two
        // usages that began with the same word could not both pass this check.
        EXPECT_EQ(usage_of_line(command + " x y"), usage);
    }
    EXPECT_EQ(usage_of_line("queue"), std::optional<std::string>("queue ACTION"));
    EXPECT_EQ(usage_of_line("jump 3"), std::nullopt);
    // A quoted word is text and not a command, so it has no usage.
    EXPECT_EQ(usage_of_line("\"queue\""), std::nullopt);
}

TEST(ScenarioScript, StepsCarryWhatTheyAskFor) {
    // One tap line becomes one action with a list of combinations in the written order, each with
    // its modifier first.
    auto taps = std::get<Key>(only_command("tap Down Ctrl+Up Enter").action);
    EXPECT_EQ(taps.how, Key::How::tap);
    EXPECT_EQ(taps.combinations,
              (std::vector<std::vector<std::uint8_t>>{{0x28}, {0x11, 0x26}, {0x0D}}));
    // Capitals and the underscore with Shift held, as a keyboard types them.
    auto typed = std::get<Key>(only_command("type \"aB 1._\"").action);
    // Key codes carry no case: a small a is the key 'A' alone, and a capital B is 0x10 followed by
    // 'B'. The full stop needs no Shift and gives 0xBE by itself.
    EXPECT_EQ(typed.combinations, (std::vector<std::vector<std::uint8_t>>{
                                      {'A'}, {0x10, 'B'}, {' '}, {'1'}, {0xBE}, {0x10, 0xBD}}));
    // Seconds may have a fraction and are turned into whole milliseconds, so 1.5s is 1500.
    EXPECT_EQ(std::get<Wait>(only_command("wait 1.5s").action).ms, 1500u);
    EXPECT_EQ(std::get<Wait>(only_command("wait 250ms").action).ms, 250u);

    auto value = std::get<ExpectValue>(only_command("expect stat.STAMINA/SP0 >= 40.5").action);
    EXPECT_EQ(value.value.kind, GameValue::Kind::stat);
    // The slash separates the stat's name from its scope, and neither part keeps it.
    EXPECT_EQ(value.value.name, "STAMINA");
    EXPECT_EQ(value.value.scope, "SP0");
    EXPECT_EQ(value.compare, Compare::greater_equal);
    EXPECT_EQ(value.number, 40.5);
    auto flag = std::get<ExpectValue>(only_command("expect flag.540 = on").action);
    EXPECT_EQ(flag.value.kind, GameValue::Kind::flag);
    EXPECT_EQ(flag.value.index, 540u);
    // The words on and off are stored as numbers, so flags go through the same comparison as other
    // values; on is 1.
    EXPECT_EQ(flag.number, 1.0);
    auto level = std::get<SetValue>(only_command("set meter.1.level 2").action);
    EXPECT_EQ(level.value.kind, GameValue::Kind::meter_level);
    EXPECT_EQ(level.value.index, 1u);
    // Weapon hashes compare as the game's tables write them.
    auto weapon = std::get<ExpectValue>(only_command("expect weapon = 0x1B06D571").action);
    EXPECT_EQ(weapon.number, 453432689.0);
    // The prefix may be written with a capital X. This hash is above 2147483647, so it must come
    // out as an unsigned value and not as a negative one.
    EXPECT_EQ(std::get<SetValue>(only_command("set weapon 0XA2719263").action).number,
              2725352035.0);

    auto row = std::get<ExpectMenu>(only_command("expect menu row \"Strength\" \"80%\"").action);
    EXPECT_EQ(row.what, ExpectMenu::What::row);
    EXPECT_EQ(row.text, "Strength");
    EXPECT_EQ(row.value, "80%");
    auto image =
        std::get<ExpectImage>(only_command("expect image \"logo\" at 40 32.5 256 128").action);
    EXPECT_EQ(image.name, "logo");
    EXPECT_EQ(image.at, (std::array<double, 4>{40, 32.5, 256, 128}));
    // With none the position stays empty, which tells an image that must not be shown from one
    // expected at a place.
    EXPECT_FALSE(std::get<ExpectImage>(only_command("expect image \"logo\" none").action).at);
    EXPECT_TRUE(std::holds_alternative<Restart>(only_command("restart").action));
    // Whose log, with several mods.
    auto wave_log =
        std::get<ExpectLog>(only_command("expect log mirel-wave count 2 \"at\"").action);
    EXPECT_EQ(wave_log.mod, "mirel-wave");
    EXPECT_EQ(wave_log.count, 2);
    // Without a mod name the field is an empty text.
    EXPECT_EQ(std::get<ExpectLog>(only_command("expect log contains \"x\"").action).mod, "");
    auto printed = std::get<Print>(only_command("print log mirel-wave 5").action);
    EXPECT_EQ(printed.mod, "mirel-wave");
    EXPECT_EQ(printed.lines, 5);
    // Ten lines are printed when no number is given.
    EXPECT_EQ(std::get<Print>(only_command("print log mirel-wave").action).lines, 10);
    // A single number after log is taken as the line count and not as the name of a mod.
    EXPECT_EQ(std::get<Print>(only_command("print log 3").action).mod, "");
    auto stat = std::get<AddStat>(only_command("add-stat CARDIO/SP1 float 45.5").action);
    EXPECT_EQ(stat.name, "CARDIO");
    EXPECT_EQ(stat.scope, "SP1");
    // The word float in the line sets this flag, which decides how the game keeps the stat.
    EXPECT_TRUE(stat.floating);
}

} // namespace
