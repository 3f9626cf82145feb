/*
 * Turns scenario text into typed commands, reporting the first problem with its line number. A
 * line is cut into words and quoted texts, the first word is looked up in a table of commands, and
 * the LineParser member named there checks the remaining words and builds an Action. Nothing is
 * executed here. parse_script also tracks whether a game step has been seen, because configuration
 * has to come before it, and parse_line takes that as an argument so a single line can be parsed
 * by the same rules. The same table supplies the usage texts.
 */
#include "scenario/script.h"

#include "scenario/game_values.h"
#include "scenario/input_names.h"

#include <charconv>
#include <cmath>

namespace sim::scenario {
namespace {

// The flag keeps "none" as a text apart from the bare word none, and an empty quoted text apart
// from a missing word.
struct Token {
    std::string text;
    bool quoted = false;
};

// The line's words and quoted texts, up to a `#` outside quotes.
std::variant<std::vector<Token>, std::string> tokens_of(std::string_view line) {
    // The string alternative of the result is a problem text, never a token.
    std::vector<Token> out;
    std::size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '#') {
            // A comment needs no space before it: frames 3#x gives the words frames and 3.
            break;
        } else if (c == '"') {
            // The token exists from the opening quote on, so "" yields a token with empty text.
            Token t{"", true};
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char d = line[i++];
                if (d == '"') {
                    closed = true;
                    break;
                }
                // Only \", \\, \n and \t are escapes. A backslash before another character stays
                // in the text, so "a\dir" keeps its backslash while "a\new" gets a line break.
                if (d == '\\' && i < line.size()) {
                    char e = line[i];
                    if (e == '"' || e == '\\' || e == 'n' || e == 't') {
                        d = e == 'n' ? '\n' : e == 't' ? '\t' : e;
                        ++i;
                    }
                }
                t.text.push_back(d);
            }
            // A text can't run on into the next line, as this function sees one line at a time.
            if (!closed) return std::string("missing closing quote");
            out.push_back(std::move(t));
        } else {
            Token t;
            // A quote also ends a word, so contains"x" gives a word and a text even without a
            // space between them.
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r' &&
                   line[i] != '"' && line[i] != '#')
                t.text.push_back(line[i++]);
            out.push_back(std::move(t));
        }
    }
    return out;
}

std::string quoted_name(const std::string& s) {
    return "`" + s + "`";
}

// The whole string has to be a number, so 3x, +3 and an empty string are refused, as are inf, nan
// and values too large for a double. from_chars does not depend on the locale: the decimal sign is
// a point.
std::optional<double> number_of(const std::string& s) {
    double v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Takes whole numbers in decimal with an optional minus. A fraction such as 3.0 leaves characters
// over and is refused, and so is a value beyond 64 bits.
std::optional<std::int64_t> integer_of(const std::string& s) {
    std::int64_t v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return v;
}

// A number, or on/off/true/false as 1 and 0; 0x before a whole number in hexadecimal, as
// weapon hashes are written.
std::optional<double> value_number(const std::string& s) {
    if (s == "on" || s == "true") return 1.0;
    if (s == "off" || s == "false") return 0.0;
    // A bare 0x is too short for this branch and fails in number_of, which stops at the x.
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        // 32 bits bound the value: 0xFFFFFFFF is accepted, one more digit overflows and is
        // refused. A double holds each of these values exactly.
        std::uint32_t v = 0;
        auto [end, ec] = std::from_chars(s.data() + 2, s.data() + s.size(), v, 16);
        if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
        return double(v);
    }
    return number_of(s);
}

std::optional<std::uint64_t> duration_ms(const std::string& s) {
    double scale = 0;
    std::string digits;
    // Milliseconds are tried first because 250ms also ends in s and would leave 250m as its
    // digits.
    if (s.size() > 2 && s.compare(s.size() - 2, 2, "ms") == 0) {
        scale = 1;
        digits = s.substr(0, s.size() - 2);
    } else if (s.size() > 1 && s.back() == 's') {
        scale = 1000;
        digits = s.substr(0, s.size() - 1);
    } else {
        return std::nullopt;
    }
    auto n = number_of(digits);
    // The bound is on the number as written, before scaling. Even 1e9 seconds is 1e12 ms, which
    // fits the result with room to spare.
    if (!n || *n < 0 || *n > 1e9) return std::nullopt;
    // Rounds to the nearest millisecond: 1.5s is 1500 and 0.4ms is 0.
    return std::uint64_t(std::llround(*n * scale));
}

std::string outside_game_folder(const std::string& path) {
    return "the path " + quoted_name(path) + " is not a relative path inside the game folder";
}

// One and two equals signs mean the same.
std::optional<Compare> compare_of(const std::string& s) {
    if (s == "=" || s == "==") return Compare::equal;
    if (s == "!=") return Compare::not_equal;
    if (s == "<") return Compare::less;
    if (s == "<=") return Compare::less_equal;
    if (s == ">") return Compare::greater;
    if (s == ">=") return Compare::greater_equal;
    return std::nullopt;
}

// Reads one command's words; the first problem found is its result.
class LineParser {
  public:
    // The words are owned here, and word 0 is the command itself, so arguments start at 1 and a
    // command with two arguments has a size of 3.
    LineParser(std::vector<Token> tokens) : t_(std::move(tokens)) {}

    using Parse = std::variant<Action, std::string> (LineParser::*)();
    // Every command: its names, what it takes, and the member that reads it.
    struct Row {
        const char* name;
        const char* usage;
        Parse parse;
    };
    // Defined after the class, because the table it searches holds pointers to the members
    // declared here.
    static const Row* row_of(const std::string& command);

    std::variant<Action, std::string> parse() {
        const Row* row = row_of(word(0));
        if (!row) return "unknown command " + quoted_name(word(0));
        // Several commands may share one member, which then looks at word 0 again to tell them
        // apart.
        return (this->*row->parse)();
    }

    // An index past the end gives an empty string instead of failing, so members may compare or
    // convert a word before they check the count. The returned reference points into the word list
    // or to a static, and is good for the life of the parser.
    const std::string& word(std::size_t i) const {
        static const std::string none;
        return i < t_.size() ? t_[i].text : none;
    }
    // Both this and text() are false past the end, so either one also proves that the word exists.
    bool bare(std::size_t i) const { return i < t_.size() && !t_[i].quoted; }
    bool text(std::size_t i) const { return i < t_.size() && t_[i].quoted; }

    std::variant<Action, std::string> queue() {
        // The action name is taken as written; whether it exists is found out when the step runs.
        if (!bare(1) || t_.size() != 2) return std::string("`queue` takes one action name");
        return Queue{word(1)};
    }
    std::variant<Action, std::string> load_save() { return change(GameChange::What::load_save); }
    std::variant<Action, std::string> die() { return change(GameChange::What::die); }
    std::variant<Action, std::string> respawn() { return change(GameChange::What::respawn); }
    std::variant<Action, std::string> world() {
        using W = WorldChange::What;
        // One member reads all the commands that change the world, because they fill the same
        // structure.
        const std::string& c = word(0);
        WorldChange w;
        // Requires exactly count words after the command and stores them from numbers[0] on.
        // Values go through value_number, so 0x and on or off are accepted here, though not in
        // quotes.
        auto numbers = [&](std::size_t count) -> std::optional<std::string> {
            if (t_.size() != count + 1)
                return "`" + c + "` takes " + std::to_string(count) + " number(s)";
            for (std::size_t i = 0; i < count; ++i) {
                auto n = value_number(word(i + 1));
                if (!n || !bare(i + 1)) return "bad number " + quoted_name(word(i + 1));
                w.numbers[i] = *n;
            }
            return std::nullopt;
        };
        if (c == "spawn") {
            // The kind is settled here and kept as a flag: true for a vehicle, false for a ped.
            if (t_.size() != 3 || (word(1) != "vehicle" && word(1) != "ped") || !bare(2))
                return std::string("`spawn` takes vehicle or ped and a name");
            w.what = W::spawn, w.vehicle = word(1) == "vehicle", w.name = word(2);
            return w;
        }
        if (c == "remove") {
            if (t_.size() != 2 || !bare(1)) return std::string("`remove` takes a name");
            w.what = W::remove, w.name = word(1);
            return w;
        }
        if (c == "enter") {
            if (t_.size() != 3 || !bare(1))
                return std::string("`enter` takes a vehicle's name and a seat");
            w.what = W::enter, w.name = word(1);
            if (word(2) == "driver") {
                // The driver is seat -1, and the passenger seats keep the number written, 0 to 14.
                w.numbers[0] = -1;
                return w;
            }
            auto seat = integer_of(word(2));
            if (!seat || *seat < 0 || *seat > 14)
                return "bad seat " + quoted_name(word(2)) + " (driver or 0 to 14)";
            w.numbers[0] = double(*seat);
            return w;
        }
        if (c == "weapon") {
            w.what = W::weapon;
            // With none, numbers[0] keeps the value WorldChange starts with.
            if (t_.size() == 2 && word(1) == "none") return w;
            // Weapon hashes are written in hexadecimal, as the game's tables list them.
            std::uint32_t hash = 0;
            const std::string& h = word(1);
            bool hex = h.size() > 2 && h[0] == '0' && (h[1] == 'x' || h[1] == 'X');
            // Read as an unsigned 32-bit number instead of through value_number, so on, fractions
            // and negative numbers are refused. 0x1F is read from its third character in base 16
            // and gives 31; 31 without the prefix gives the same.
            auto [end, ec] =
                std::from_chars(h.data() + (hex ? 2 : 0), h.data() + h.size(), hash, hex ? 16 : 10);
            // The word count is checked only now. That is harmless, as a missing word is an empty
            // string, for which from_chars reports an error.
            if (t_.size() != 2 || !bare(1) || ec != std::errc() || end != h.data() + h.size())
                return std::string("`weapon` takes a weapon hash or none");
            w.numbers[0] = double(hash);
            return w;
        }
        std::optional<std::string> problem;
        // Each name sets what and then checks its own number of arguments. A new row pointing at
        // this member needs a branch here or above; without one it would come out as a WorldChange
        // with its initial values.
        if (c == "leave")
            w.what = W::leave, problem = numbers(0);
        else if (c == "wanted")
            w.what = W::wanted, problem = numbers(1);
        else if (c == "go-inside")
            w.what = W::inside, problem = numbers(1);
        else if (c == "go-outside")
            w.what = W::outside, problem = numbers(0);
        else if (c == "waypoint")
            w.what = W::waypoint, problem = numbers(2);
        else if (c == "clear-waypoint")
            w.what = W::clear_waypoint, problem = numbers(0);
        else if (c == "move")
            w.what = W::move, problem = numbers(3);
        else if (c == "settings") {
            // These two words are states, so no numbers are stored.
            if (t_.size() != 2 || (word(1) != "busy" && word(1) != "free"))
                return std::string("`settings` takes busy or free");
            w.what = word(1) == "busy" ? W::settings_busy : W::settings_free;
        }
        if (problem) return *problem;
        return w;
    }
    std::variant<Action, std::string> scene() {
        using W = SceneChange::What;
        const std::string& c = word(0);
        SceneChange change;
        // Words `from` to `from + count` as numbers into `numbers[at..]`.
        auto numbers = [&](std::size_t from, std::size_t count,
                           std::size_t at) -> std::optional<std::string> {
            // Needs no count check of its own, as a missing word converts to nothing and is
            // reported as a bad number. Unlike the helper in world(), this accepts neither 0x nor
            // on and off.
            for (std::size_t i = 0; i < count; ++i) {
                auto n = number_of(word(from + i));
                if (!n || !bare(from + i)) return "bad number " + quoted_name(word(from + i));
                change.numbers[at + i] = *n;
            }
            return std::nullopt;
        };
        if (c == "camera") {
            const std::string form = "`camera` takes X Y Z looking X Y Z [fov DEGREES]";
            // The plain form is 8 words: the command, three numbers, looking and three more. The
            // field of view adds two, which makes 10.
            bool with_fov = t_.size() == 10 && word(8) == "fov";
            if ((t_.size() != 8 && !with_fov) || word(4) != "looking") return form;
            // The position goes to numbers 0 to 2 and the point looked at to 3 to 5.
            if (auto p = numbers(1, 3, 0)) return *p;
            if (auto p = numbers(5, 3, 3)) return *p;
            // NaN stands for no field of view given. A script can't write it by hand, because
            // number_of refuses values that are not finite.
            change.numbers[6] = std::nan("");
            if (with_fov)
                if (auto p = numbers(9, 1, 6)) return *p;
            return change;
        }
        if (c == "wall") {
            const std::string form = "`wall` takes two corners X Y Z X Y Z [of NAME]";
            // With an owner the wall takes 9 words instead of 7; any other count, or another word
            // in place of of, gives the usage text.
            bool of = t_.size() == 9 && word(7) == "of" && bare(8);
            if (t_.size() != 7 && !of) return form;
            if (auto p = numbers(1, 6, 0)) return *p;
            change.what = W::wall;
            if (of) change.name = word(8);
            return change;
        }
        if (c == "clear-walls") {
            if (t_.size() != 1) return std::string("`clear-walls` takes nothing");
            change.what = W::clear_walls;
            return change;
        }
        // ped NAME at X Y Z | walk X Y Z | stop | head on|off | in VEHICLE | out
        const std::string form =
            "`ped` takes a name and at X Y Z, walk X Y Z, stop, head on|off, in VEHICLE or out";
        // A ped command has at least three words: the command, the name and what to do. The forms
        // below then check their exact size.
        if (!bare(1) || t_.size() < 3) return form;
        change.name = word(1);
        const std::string& how = word(2);
        // Both forms take three numbers, at words 3 to 5, and differ only in what.
        if ((how == "at" || how == "walk") && t_.size() == 6) {
            change.what = how == "at" ? W::ped_at : W::ped_walk;
            if (auto p = numbers(3, 3, 0)) return *p;
            return change;
        }
        // Stopping is a walk whose numbers keep their initial values, so whatever carries out
        // ped_walk handles both.
        if (how == "stop" && t_.size() == 3) {
            change.what = W::ped_walk;
            return change;
        }
        if (how == "in" && t_.size() == 4 && bare(3)) {
            change.what = W::ped_in;
            change.vehicle = word(3);
            return change;
        }
        if (how == "out" && t_.size() == 3) {
            change.what = W::ped_out;
            return change;
        }
        if (how == "head" && t_.size() == 4 && (word(3) == "on" || word(3) == "off")) {
            change.what = W::ped_head;
            change.on = word(3) == "on";
            return change;
        }
        // Reached by an unknown word and also by a known one with the wrong number of arguments.
        return form;
    }
    std::variant<Action, std::string> unload() {
        if (t_.size() != 1) return std::string("`unload` takes nothing");
        return Unload{};
    }
    std::variant<Action, std::string> restart() {
        if (t_.size() != 1) return std::string("`restart` takes nothing");
        return Restart{};
    }
    std::variant<Action, std::string> config() {
        // The quotes are required, so text with spaces, a # or line breaks written as \n arrives
        // as one argument.
        if (t_.size() != 2 || !text(1)) return std::string("`config` takes one quoted text");
        return Config{word(1)};
    }
    std::variant<Action, std::string> file() {
        if (t_.size() != 3 || !text(1) || !text(2))
            return std::string("`file` takes a quoted path and a quoted text");
        // The path is checked at parse time, so a script with a bad one is refused before any of
        // it runs.
        if (!inside_game_folder(word(1))) return outside_game_folder(word(1));
        return WriteFile{word(1), word(2)};
    }
    std::variant<Action, std::string> frames() {
        // The bare command runs a single frame, which is also why frame can share this member.
        if (t_.size() == 1) return Frames{1};
        auto n = integer_of(word(1));
        if (t_.size() != 2 || !bare(1)) return std::string("`frames` takes one number");
        if (!n) return "bad number " + quoted_name(word(1));
        // The bounds make the cast to int below fit.
        if (*n < 1 || *n > 1000000) return "frame count out of range: " + word(1);
        return Frames{int(*n)};
    }
    std::variant<Action, std::string> wait() {
        if (t_.size() != 2 || !bare(1)) return std::string("`wait` takes one duration");
        // The unit is part of the word: 250ms is taken, while 250 or 250 ms is not.
        auto ms = duration_ms(word(1));
        if (!ms) return "bad duration " + quoted_name(word(1)) + " (say 250ms or 3s)";
        return Wait{*ms};
    }
    std::variant<Action, std::string> key() {
        // The command's name decides how; whatever is neither press nor release is a tap.
        Key::How how = word(0) == "press"     ? Key::How::press
                       : word(0) == "release" ? Key::How::release
                                              : Key::How::tap;
        if (t_.size() < 2) return "`" + word(0) + "` takes a key name";
        // A tap may list several words to be tapped one after another, while press and release
        // take one.
        if (how != Key::How::tap && t_.size() != 2) return "`" + word(0) + "` takes one key";
        Key out{how, {}};
        for (std::size_t i = 1; i < t_.size(); ++i) {
            // One word can stand for several keys held together, written with a plus. An empty
            // list means that the name was not recognised.
            auto vks = key_combination(word(i));
            if (vks.empty() || !bare(i)) return "unknown key name " + quoted_name(word(i));
            out.combinations.push_back(std::move(vks));
        }
        return out;
    }
    std::variant<Action, std::string> type() {
        if (t_.size() != 2 || !text(1)) return std::string("`type` takes one quoted text");
        constexpr std::uint8_t shift = 0x10, minus = 0xBD;
        Key out{Key::How::tap, {}};
        // Each character becomes a combination of its own, tapped in turn. Letter keys carry the
        // codes of the capitals: "aB" gives 0x41 alone, then 0x42 with Shift. A character without
        // a case below fails the whole command, so nothing is typed in part.
        for (char c : word(1)) {
            // Capitals and the underscore are typed with Shift held, as on a keyboard.
            if (c >= 'A' && c <= 'Z')
                out.combinations.push_back({shift, std::uint8_t(c)});
            else if (c >= 'a' && c <= 'z')
                out.combinations.push_back({std::uint8_t(c - 'a' + 'A')});
            else if ((c >= '0' && c <= '9') || c == ' ')
                out.combinations.push_back({std::uint8_t(c)});
            else if (c == ',')
                out.combinations.push_back({0xBC});
            else if (c == '-')
                out.combinations.push_back({minus});
            else if (c == '_')
                out.combinations.push_back({shift, minus});
            else if (c == '.')
                out.combinations.push_back({0xBE});
            else
                return "can't type " + quoted_name(std::string(1, c));
        }
        return out;
    }
    std::variant<Action, std::string> pad() {
        const bool game_input = word(0) == "gameinput";
        // Tested before the button forms, since stick is not one of press, release and tap. For a
        // plain pad the word falls through to the usage text.
        if (game_input && word(1) == "stick") return stick();
        const std::string& how = word(1);
        bool known = how == "press" || how == "release" || how == "tap";
        if (!known || t_.size() != 3)
            return "`" + word(0) + "` takes press, release or tap and a button";
        // The two devices have their own button names and bits, so a name is looked up in the
        // table of the device named by the command.
        auto bits = game_input ? game_input_buttons(word(2)) : pad_buttons(word(2));
        if (!bits || !bare(2)) return "unknown button " + quoted_name(word(2));
        Key::How h = how == "press"     ? Key::How::press
                     : how == "release" ? Key::How::release
                                        : Key::How::tap;
        return Pad{h, *bits, game_input};
    }
    std::variant<Action, std::string> stick() {
        if (t_.size() != 4) return std::string("`gameinput stick` takes x and y, -1 to 1");
        float at[2] = {};
        // Both axes must be bare numbers from -1 to 1, ends included. An out-of-range value is
        // refused, not clamped.
        for (int i = 0; i < 2; ++i) {
            auto n = number_of(word(2 + i));
            if (!n || !bare(2 + i) || *n < -1 || *n > 1)
                return "bad stick value " + quoted_name(word(2 + i)) + " (-1 to 1)";
            at[i] = float(*n);
        }
        Pad out;
        out.game_input = true;
        // With stick set, the runner uses the two axis values and ignores the buttons.
        out.stick = true;
        out.stick_x = at[0];
        out.stick_y = at[1];
        return out;
    }
    // Shared by the commands without arguments that differ only in what they do to the game.
    std::variant<Action, std::string> change(GameChange::What what) {
        if (t_.size() != 1) return "`" + word(0) + "` takes nothing";
        return GameChange{what};
    }
    std::variant<Action, std::string> train() {
        if (t_.size() != 3) return std::string("`train` takes an attribute index and a value");
        auto i = integer_of(word(1));
        auto v = integer_of(word(2));
        if (!i) return "bad number " + quoted_name(word(1));
        if (!v) return "bad number " + quoted_name(word(2));
        // Both ranges are checked while the values are still 64 bits wide, so the casts in the
        // result lose nothing.
        if (*i < 0 || *i > 36) return "no character attribute " + word(1) + " (0 to 36)";
        if (*v < INT32_MIN || *v > INT32_MAX) return "bad number " + quoted_name(word(2));
        return Train{std::uint32_t(*i), std::int32_t(*v)};
    }
    std::variant<Action, std::string> set() {
        if (t_.size() != 3) return std::string("`set` takes a game value and a number");
        auto v = game_value(word(1));
        if (!v) return "unknown game value " + quoted_name(word(1));
        // On and off work as 1 and 0, which suits values that are switches: set VALUE on stores 1.
        auto n = value_number(word(2));
        if (!n) return "bad number " + quoted_name(word(2));
        return SetValue{*v, *n};
    }
    std::variant<Action, std::string> add_stat() {
        if (t_.size() != 4 || (word(2) != "int" && word(2) != "float"))
            return std::string("`add-stat` takes NAME[/SCOPE], int or float, and a value");
        // The prefix lets game_value split NAME/SCOPE the same way it does for a stat in set or
        // expect. Only the name and scope of its answer are used.
        auto v = game_value("stat." + word(1));
        if (!v) return "bad stat name " + quoted_name(word(1));
        auto n = number_of(word(3));
        if (!n) return "bad number " + quoted_name(word(3));
        return AddStat{v->name, v->scope, word(2) == "float", *n};
    }
    static constexpr const char* print_form =
        "`print` takes a quoted text, menu, notifications, help, images, speech, subtitles, "
        "values [VALUE...], log [MOD] [N] or file \"PATH\"";
    // Tells a line count from a mod's name by the first character alone. So -3 is reported as a
    // bad number rather than looked up as a mod, and a name that begins with a digit is read as a
    // count.
    static bool looks_numeric(const std::string& s) {
        return !s.empty() && (s[0] == '-' || s[0] == '+' || (s[0] >= '0' && s[0] <= '9'));
    }
    std::variant<Action, std::string> print() {
        Print p;
        // Quoted text is tried first, so print "menu" prints the word and print menu prints the
        // menu.
        if (text(1) && t_.size() == 2) {
            p.text = word(1);
            return p;
        }
        const std::string& what = word(1);
        struct Plain {
            const char* name;
            Print::What what;
        };
        constexpr Plain plain[] = {
            {"menu", Print::What::menu},     {"notifications", Print::What::notifications},
            {"help", Print::What::help},     {"images", Print::What::images},
            {"speech", Print::What::speech}, {"subtitles", Print::What::subtitles}};
        // These forms take no argument; with an extra word the loop finds nothing and the usage
        // text is returned at the end.
        for (const Plain& f : plain)
            if (what == f.name && t_.size() == 2) {
                p.what = f.what;
                return p;
            }
        if (what == "log" && t_.size() <= 4) {
            p.what = Print::What::log;
            // A mod's name first, with several mods; then how many lines.
            std::size_t at = 2;
            // at moves on only when a mod is named. In log wave 20 it becomes 3 and the count is
            // read from there; in log 20 it stays 2.
            if (bare(at) && !looks_numeric(word(at))) p.mod = word(at++);
            if (t_.size() > at + 1) return print_form;
            // Without a count, lines keeps the number Print starts with.
            if (t_.size() == at + 1) {
                auto n = integer_of(word(at));
                if (!n || *n < 1 || *n > 100000) return "bad number " + quoted_name(word(at));
                p.lines = int(*n);
            }
            return p;
        }
        if (what == "bus" && t_.size() <= 3) {
            p.what = Print::What::bus;
            p.lines = 5;
            if (t_.size() == 3) {
                auto n = integer_of(word(2));
                // Zero is allowed, unlike for the log: it asks for no recent events, while slots
                // and exports are still printed.
                if (!n || *n < 0 || *n > 256) return "bad number " + quoted_name(word(2));
                p.lines = int(*n);
            }
            return p;
        }
        if (what == "file" && t_.size() == 3 && text(2)) {
            if (!inside_game_folder(word(2))) return outside_game_folder(word(2));
            p.what = Print::What::file;
            p.text = word(2);
            return p;
        }
        if (what == "values") {
            p.what = Print::What::values;
            for (std::size_t i = 2; i < t_.size(); ++i) {
                // One unknown name fails the whole command. With no names the list stays empty and
                // is handed on like that.
                auto v = game_value(word(i));
                if (!v) return "unknown game value " + quoted_name(word(i));
                p.values.push_back(*v);
            }
            return p;
        }
        return print_form;
    }
    std::variant<Action, std::string> expect() {
        const std::string& what = word(1);
        if (what == "log") {
            // A mod's name first, with several mods.
            const std::string& how = word(2);
            bool form = how == "contains" || how == "equals" || how == "lacks" || how == "count";
            // A word that is none of the four forms, with more words after it, is taken as a mod's
            // name: in log wave lacks "x" the form then starts at word 3. With too few words it
            // falls through and gets the usage text.
            if (!form && bare(2) && t_.size() > 3) {
                auto parsed = expect_lines(3, "");
                // The mod is filled in only on success; a problem text passes through unchanged.
                // std::get can't fail, as expect_lines builds no other action than ExpectLog.
                if (auto* e = std::get_if<Action>(&parsed)) std::get<ExpectLog>(*e).mod = how;
                return parsed;
            }
            return expect_lines(2, "");
        }
        if (what == "file") {
            if (!text(2)) return std::string("`expect file` takes a quoted path first");
            if (!inside_game_folder(word(2))) return outside_game_folder(word(2));
            // The path takes word 2, so the form starts one word later than for a log without a
            // mod.
            return expect_lines(3, word(2));
        }
        if (what == "notification") {
            if (t_.size() != 3 || !text(2))
                return std::string("`expect notification` takes one quoted text");
            // One of the two members is set: the text here, the count in the plural form below.
            // The runner tells the checks apart by that.
            return ExpectNotification{word(2), std::nullopt};
        }
        if (what == "notifications") {
            auto n = integer_of(word(2));
            if (t_.size() != 3 || !bare(2))
                return std::string("`expect notifications` takes a count");
            if (!n || *n < 0) return "bad number " + quoted_name(word(2));
            return ExpectNotification{std::nullopt, int(*n)};
        }
        if (what == "help") {
            if (t_.size() == 3 && text(2)) return ExpectHelp{word(2)};
            // Bare none expects an empty box, while "none" in quotes is a text to be compared.
            if (t_.size() == 3 && bare(2) && word(2) == "none") return ExpectHelp{std::nullopt};
            return std::string("`expect help` takes one quoted text, or none");
        }
        if (what == "menu") return expect_menu();
        if (what == "image") return expect_image();
        if (what == "speech") return expect_speech();
        if (what == "subtitle") {
            if (t_.size() == 3 && text(2))
                return ExpectSpeech{ExpectSpeech::What::subtitle, 0, 0, word(2)};
            if (t_.size() == 3 && bare(2) && word(2) == "none")
                return ExpectSpeech{ExpectSpeech::What::no_subtitles};
            return std::string("`expect subtitle` takes one quoted text, or none");
        }
        // Whatever is not one of the words above must be a game value, so those words can't be
        // used as names of values here.
        auto v = game_value(what);
        if (!v) return "unknown game value " + quoted_name(what);
        if (t_.size() != 4) return std::string("`expect VALUE` takes a comparison and a number");
        auto c = compare_of(word(2));
        if (!c) return "bad comparison " + quoted_name(word(2)) + " (=, !=, <, <=, >, >=)";
        auto n = value_number(word(3));
        if (!n) return "bad number " + quoted_name(word(3));
        return ExpectValue{*v, *c, *n};
    }
    // contains, equals or lacks and a text; or count, a number and a text; from word `at` on.
    std::variant<Action, std::string> expect_lines(std::size_t at, const std::string& file) {
        const std::string form =
            std::string(file.empty() ? "`expect log`" : "`expect file`") +
            " takes contains, equals or lacks and a text, or count, a number and a text";
        const std::string& how = word(at);
        ExpectLog e;
        e.file = file;
        if (how == "count") {
            // The count must be bare and the text quoted, so the two can't be swapped unnoticed.
            if (t_.size() != at + 3 || !bare(at + 1) || !text(at + 2)) return form;
            auto n = integer_of(word(at + 1));
            // Zero is a valid count, and then asks for the same as lacks.
            if (!n || *n < 0 || *n > 1000000) return "bad number " + quoted_name(word(at + 1));
            e.how = ExpectLog::How::count;
            e.count = int(*n);
            e.text = word(at + 2);
            return e;
        }
        if (how == "contains")
            e.how = ExpectLog::How::contains;
        else if (how == "equals")
            e.how = ExpectLog::How::equals;
        else if (how == "lacks")
            e.how = ExpectLog::How::lacks;
        else
            return form;
        if (t_.size() != at + 2 || !text(at + 1)) return form;
        e.text = word(at + 1);
        return e;
    }
    std::variant<Action, std::string> expect_image() {
        const std::string form =
            "`expect image` takes a quoted name and at X Y WIDTH HEIGHT, or none";
        if (!text(2)) return form;
        ExpectImage e{word(2), std::nullopt};
        // Without a position the runner expects that the image is not on the screen.
        if (t_.size() == 4 && bare(3) && word(3) == "none") return e;
        // Eight words: expect, image, the name, at and four numbers.
        if (t_.size() != 8 || word(3) != "at") return form;
        std::array<double, 4> at{};
        // Stored as x, y, width, height, the order in which the runner compares them.
        for (std::size_t i = 0; i < 4; ++i) {
            auto n = number_of(word(4 + i));
            if (!n || !bare(4 + i)) return "bad number " + quoted_name(word(4 + i));
            at[i] = *n;
        }
        e.at = at;
        return e;
    }
    std::variant<Action, std::string> expect_speech() {
        using W = ExpectSpeech::What;
        const std::string form =
            "`expect speech` takes none, lines|bubbles|subtitles N, line|bubble|subtitle \"TEXT\" "
            "[opacity COMPARISON PERCENT], lacks \"TEXT\" or frames N";
        const std::string& how = word(2);
        ExpectSpeech e;
        // An ExpectSpeech with its initial values stands for none, so those defaults are part of
        // what this command means.
        if (how == "none" && t_.size() == 3) return e;
        struct Kind {
            const char* many;
            const char* one;
            char kind;
        };
        constexpr Kind kinds[] = {
            {"lines", "line", 0}, {"bubbles", "bubble", 'b'}, {"subtitles", "subtitle", 's'}};
        // Works on the shared e and returns a copy of it, so the kind must be set before the call,
        // as the loop does.
        auto count = [&](W what) -> std::variant<Action, std::string> {
            auto n = integer_of(word(3));
            if (t_.size() != 4 || !bare(3)) return form;
            if (!n || *n < 0 || *n > 1000000) return "bad number " + quoted_name(word(3));
            e.what = what;
            e.count = int(*n);
            return e;
        };
        // Handled ahead of the loop because frames are not tied to a kind.
        if (how == "frames") return count(W::frames);
        for (const Kind& k : kinds) {
            e.kind = k.kind;
            if (how == k.many) return count(W::count);
            if (how != k.one) continue;
            // Four words without an opacity condition; the word opacity, a comparison and a number
            // make it seven.
            if (!text(3) || (t_.size() != 4 && t_.size() != 7)) return form;
            e.what = W::item;
            e.text = word(3);
            if (t_.size() == 7) {
                if (word(4) != "opacity") return form;
                auto c = compare_of(word(5));
                if (!c) return "bad comparison " + quoted_name(word(5)) + " (=, !=, <, <=, >, >=)";
                auto n = number_of(word(6));
                if (!n || !bare(6)) return "bad number " + quoted_name(word(6));
                e.opacity_compare = *c;
                e.opacity = *n;
            }
            return e;
        }
        if (how == "lacks" && t_.size() == 4 && text(3)) {
            e.what = W::lacks;
            e.text = word(3);
            return e;
        }
        return form;
    }
    std::variant<Action, std::string> expect_menu() {
        using W = ExpectMenu::What;
        const std::string& what = word(2);
        ExpectMenu e;
        // These two states take no text, so an extra word gives the usage text at the end.
        if ((what == "open" || what == "closed") && t_.size() == 3) {
            e.what = what == "open" ? W::open : W::closed;
            return e;
        }
        struct Form {
            const char* name;
            W what;
        };
        constexpr Form one_text[] = {{"title", W::title},
                                     {"selected", W::selected},
                                     {"contains", W::contains},
                                     {"help", W::help},
                                     {"position", W::position}};
        // The five forms differ only in what they compare, so a new one with a single text needs
        // just an entry in the table.
        for (const Form& f : one_text)
            if (what == f.name) {
                if (t_.size() != 4 || !text(3))
                    return "`expect menu " + what + "` takes one quoted text";
                e.what = f.what;
                e.text = word(3);
                return e;
            }
        if (what == "row") {
            // Label and value are both quoted, since either may hold spaces or be empty.
            if (t_.size() != 5 || !text(3) || !text(4))
                return std::string("`expect menu row` takes a quoted label and a quoted value");
            e.what = W::row;
            e.text = word(3);
            e.value = word(4);
            return e;
        }
        return std::string("`expect menu` takes open, closed, title, selected, row, contains, "
                           "help or position");
    }

    // Not changed after construction, which keeps the references handed out by word() valid.
    std::vector<Token> t_;
};

using P = LineParser;
// A new command needs a row here and, if it makes a new kind of action, a run_step overload in the
// runner. command_usages lists the rows in this order. The usage text is for people and is not
// used to check a line.
constexpr P::Row command_rows[] = {
    {"config", "config \"TEXT\"", &P::config},
    {"file", "file \"PATH\" \"TEXT\"", &P::file},
    {"frames", "frames [N]", &P::frames},
    {"frame", "frame (one frame)", &P::frames},
    {"wait", "wait 250ms | 3s", &P::wait},
    {"tap", "tap KEY[+KEY]...", &P::key},
    {"press", "press KEY", &P::key},
    {"release", "release KEY", &P::key},
    {"type", "type \"TEXT\"", &P::type},
    {"pad", "pad press|release|tap BUTTON[+BUTTON]", &P::pad},
    {"gameinput", "gameinput press|release|tap BUTTON[+BUTTON] | stick X Y", &P::pad},
    {"queue", "queue ACTION", &P::queue},
    {"load-save", "load-save", &P::load_save},
    {"die", "die", &P::die},
    {"respawn", "respawn", &P::respawn},
    {"train", "train ATTRIBUTE VALUE", &P::train},
    {"set", "set VALUE NUMBER", &P::set},
    {"add-stat", "add-stat NAME[/SCOPE] int|float NUMBER", &P::add_stat},
    {"spawn", "spawn vehicle|ped NAME", &P::world},
    {"remove", "remove NAME", &P::world},
    {"enter", "enter VEHICLE driver|SEAT", &P::world},
    {"leave", "leave (the vehicle)", &P::world},
    {"weapon", "weapon HASH|none", &P::world},
    {"wanted", "wanted LEVEL", &P::world},
    {"go-inside", "go-inside INTERIOR", &P::world},
    {"go-outside", "go-outside", &P::world},
    {"waypoint", "waypoint X Y", &P::world},
    {"clear-waypoint", "clear-waypoint", &P::world},
    {"move", "move X Y Z", &P::world},
    {"settings", "settings busy|free (the game's)", &P::world},
    {"camera", "camera X Y Z looking X Y Z [fov DEGREES]", &P::scene},
    {"ped", "ped NAME at X Y Z | walk X Y Z | stop | head on|off | in VEHICLE | out", &P::scene},
    {"wall", "wall X Y Z X Y Z [of NAME]", &P::scene},
    {"clear-walls", "clear-walls", &P::scene},
    {"unload", "unload", &P::unload},
    {"restart", "restart", &P::restart},
    {"print",
     "print \"TEXT\" | menu | notifications | help | images | values [VALUE...] | log [MOD] [N] | "
     "file \"PATH\" | bus [N] | speech | subtitles",
     &P::print},
    {"expect",
     "expect VALUE =|!=|<|<=|>|>= NUMBER | log [MOD]|file \"PATH\" contains|equals|lacks \"TEXT\" "
     "| log [MOD]|file \"PATH\" count N \"TEXT\" | notification \"TEXT\" | notifications N | help "
     "\"TEXT\"|none | image \"NAME\" at X Y W H|none | menu open|closed | menu "
     "title|selected|contains|help|position \"TEXT\" | menu row \"LABEL\" \"VALUE\" | speech "
     "none|lines N|bubbles N|subtitles N|frames N | speech line|bubble|subtitle \"TEXT\" [opacity "
     "COMPARISON PERCENT] | speech lacks \"TEXT\" | subtitle \"TEXT\"|none",
     &P::expect},
};

// Names must match exactly, including case; null means the command is unknown.
const P::Row* P::row_of(const std::string& command) {
    for (const Row& row : command_rows)
        if (command == row.name) return &row;
    return nullptr;
}

bool is_config(const Action& a) {
    return std::holds_alternative<Config>(a) || std::holds_alternative<WriteFile>(a);
}
// Printing doesn't start the game, so config may still follow a print. Expectations do count as a
// start.
bool plays(const Action& a) {
    return !is_config(a) && !std::holds_alternative<Print>(a);
}

// The line up to a `#` outside quotes, without the space around it.
std::string_view without_comment_and_space(std::string_view line) {
    bool in_text = false;
    // Quotes are followed as in tokens_of, so a # inside a text stays. The character after a
    // backslash in a text is skipped, or \" would seem to close it. Cutting the view at a # also
    // ends the loop, as the size becomes i.
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (in_text && line[i] == '\\')
            ++i;
        else if (line[i] == '"')
            in_text = !in_text;
        else if (!in_text && line[i] == '#')
            line = line.substr(0, i);
    }
    while (!line.empty() && (line.back() == ' ' || line.back() == '\t' || line.back() == '\r'))
        line.remove_suffix(1);
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    return line;
}

} // namespace

std::variant<Command, ParseError> parse_line(std::string_view line, int number, bool started) {
    auto tokens = tokens_of(line);
    if (auto* problem = std::get_if<std::string>(&tokens)) return ParseError{number, *problem};
    auto& list = std::get<std::vector<Token>>(tokens);
    // An error for a line on its own; parse_script leaves blank and comment lines out before it
    // gets here.
    if (list.empty()) return ParseError{number, "empty line"};
    if (list[0].quoted) return ParseError{number, "a line starts with a command"};
    // Copied now because the list is moved into the parser on the next line, and the message
    // further down still needs the name.
    std::string command = list[0].text;
    auto parsed = LineParser(std::move(list)).parse();
    if (auto* problem = std::get_if<std::string>(&parsed)) return ParseError{number, *problem};
    Action action = std::get<Action>(std::move(parsed));
    if (started && is_config(action))
        return ParseError{number, "`" + command + "` comes before the game's first step"};
    // The source text is kept without its comment, since the runner echoes it.
    return Command{number, std::string(without_comment_and_space(line)), std::move(action)};
}

std::variant<Script, ParseError> parse_script(std::string_view text, std::string file) {
    Script script;
    script.file = std::move(file);
    bool started = false;
    int number = 0;
    // Editors on Windows may start the file with a byte order mark.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        // On a last line without a line break end is npos, and substr then takes all that is left.
        // A carriage return before the break counts as space for tokens_of.
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Counted before blank lines are skipped, so the numbers match what an editor shows.
        ++number;
        auto tokens = tokens_of(line);
        // Only a line that splits cleanly into no words is skipped. One with an open quote goes on
        // to parse_line, which reports it.
        if (auto* list = std::get_if<std::vector<Token>>(&tokens); list && list->empty())
            continue; // blank or only a comment
        auto parsed = parse_line(line, number, started);
        // The first error ends the parse and the commands read so far are dropped, so a caller
        // gets a whole script or none.
        if (auto* error = std::get_if<ParseError>(&parsed)) return *error;
        Command& command = std::get<Command>(parsed);
        // Once true it stays true: config, wait, config fails on the third line.
        started = started || plays(command.action);
        script.commands.push_back(std::move(command));
    }
    return script;
}

std::vector<std::string> command_usages() {
    std::vector<std::string> out;
    for (const auto& row : command_rows) out.emplace_back(row.usage);
    return out;
}

std::optional<std::string> usage_of_line(std::string_view line) {
    auto tokens = tokens_of(line);
    auto* list = std::get_if<std::vector<Token>>(&tokens);
    // A line that can't be split, such as one with a quote still open, has no usage; neither has a
    // blank one.
    if (!list || list->empty() || list->front().quoted) return std::nullopt;
    const LineParser::Row* row = LineParser::row_of(list->front().text);
    if (!row) return std::nullopt;
    return std::string(row->usage);
}

// Splits the path at both kinds of slash and refuses it on the first bad part. It looks at the
// text alone and doesn't ask whether the file exists. Colons are refused throughout, which rules
// out drive letters.
bool inside_game_folder(const std::string& path) {
    if (path.empty() || path.find(':') != std::string::npos) return false;
    std::size_t start = 0;
    while (true) {
        std::size_t end = path.find_first_of("/\\", start);
        // For the last part end is npos; the length is then larger than what is left and substr
        // stops at the end of the path.
        std::string part = path.substr(start, end - start);
        // An empty part comes from a slash at the start or the end, or from two in a row. So /a,
        // a/ and a//b are refused, as is a/../b, while a/b.txt passes.
        if (part.empty() || part == "." || part == "..") return false;
        if (end == std::string::npos) return true;
        start = end + 1;
    }
}

std::string where(const std::string& file, int line, const std::string& message) {
    return file + ":" + std::to_string(line) + ": " + message;
}

} // namespace sim::scenario
