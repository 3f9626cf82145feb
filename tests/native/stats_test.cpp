// durvik's reads and writes of the game's fitness values against the stand-in game: the key
// record and its hash, the fitness scope, the probe, the attribute, app field and matched
// stat writes with their log lines, the snapshot line, the Game now texts and the effects.
#include "durvik_context_fixture.h"

#include "durvik/effects.h"
#include "durvik/fitness_stats.h"
#include "durvik/game_now.h"
#include "engine/shown.h"
#include "engine/stats.h"

#include <cstdio>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

namespace mirel::testing {
namespace {

namespace game = sim::game;
using durvik::Attribute;

std::string text(Str s) {
    return std::string(s.data(), s.size());
}

std::string hex8(u32 v) {
    // Eight digits and the closing zero. The width is fixed, so small values get leading zeros, as
    // in the keys of the Game now texts.
    char buf[9];
    std::snprintf(buf, sizeof buf, "%08X", v);
    return buf;
}

TEST(StatKeyTest, NamesHashOneAtATimeWithLettersLowered) {
    // The empty name hashes to 0, which is why a stat without a scope has 0 as the last word of
    // its key.
    const std::pair<Str, u32> cases[] = {
        {"", 0},
        {"a", 0xCA2E9442},
        {"A", 0xCA2E9442},
        {"STORY", 0xAE6E9C22},
        {"story", 0xAE6E9C22},
        {"sp0_strength", 0x906B2799},
        {"SP0_STRENGTH", 0x906B2799},
        {"CARDIO", 0x151FA137},
    };
    for (auto [name, hash] : cases) {
        EXPECT_EQ(stat_name_hash(name), hash) << text(name);
        // The stand-in game hashes on its own; both must agree for the probe to find anything.
        EXPECT_EQ(game::stat_name_hash(text(name)), hash) << text(name);
    }
    // Only ASCII letters fold: other bytes count as they are.
    EXPECT_NE(stat_name_hash("\xC3\x89"), stat_name_hash("\xC3\xA9"));
}

TEST(StatKeyTest, TheRecordClosesWithAllOnes) {
    // Three different values, so that a swapped order would show. The fourth word comes from the
    // record and not from the key.
    StatKeyRecord record(StatKey{1, 2, 3});
    EXPECT_EQ(record.words[0], 1u);
    EXPECT_EQ(record.words[1], 2u);
    EXPECT_EQ(record.words[2], 3u);
    EXPECT_EQ(record.words[3], 0xFFFFFFFFu);
}

TEST(ShownTest, ReadsPrintAsSomeOrNone) {
    EXPECT_EQ(text(shown(Optional<i32>())), "None");
    EXPECT_EQ(text(shown(Optional<i32>(0))), "Some(0)");
    // Written as a subtraction because 2147483648 does not fit an int before the minus is applied.
    EXPECT_EQ(text(shown(Optional<i32>(-2147483647 - 1))), "Some(-2147483648)");
    // Read as signed, these bits would print as -1.
    EXPECT_EQ(text(shown(Optional<u32>(4294967295u))), "Some(4294967295)");
}

class FitnessStatsTest : public DurvikContextTest {
  protected:
    // Each test begins with a complete game. Tests that need another one call start_with again.
    void SetUp() override {
        DurvikContextTest::SetUp();
        start_with({});
    }

    // A fresh game with a player; `skip` names one script function the game does not have.
    void start_with(const sim::game::ImageOptions& options, int skip = no_skip) {
        // A copy, because leaving one function out means switching `natives` off whatever the
        // caller passed; `start` then gets the index to leave out.
        sim::game::ImageOptions o = options;
        if (skip != no_skip) o.natives = false;
        start(o, skip);
        Optional<durvik::PlayerEntity> p = player_entity();
        ASSERT_TRUE(p.has_value());
        player = p.value();
        // Lines from start-up are dropped, so that lines() holds only what the test itself causes.
        host().clear_debug_output();
    }

    // The call `f` makes with the mod's context, inside one of its handlers.
    template <typename F>
    auto with_context(F f) {
        using R = decltype(f(std::declval<ModContext&>()));
        // There is no std::optional<void>, so calls without a result take their own branch at
        // compile time.
        if constexpr (std::is_void_v<R>) {
            in_handler([&](ModContext& ctx) { f(ctx); });
        } else {
            // The handler returns nothing, so the result is carried out through an optional. R
            // then needs no default constructor, and `value()` throws if the handler did not run.
            std::optional<R> out;
            in_handler([&](ModContext& ctx) { out.emplace(f(ctx)); });
            return std::move(out.value());
        }
    }
    Optional<durvik::PlayerEntity> player_entity() {
        return with_context([](ModContext& ctx) { return durvik::player_entity(ctx); });
    }
    // Read anew at each call, so a test can change the model and see the chain follow.
    Optional<durvik::CharacterChain> chain() {
        return with_context([](ModContext& ctx) { return durvik::character_chain(ctx); });
    }
    void run_probe(durvik::StatProbe& probe) {
        with_context([&](ModContext& ctx) { probe.run(ctx); });
    }
    // `pair` holds the attribute's number and its value at 100%, and `m` is the slider in percent:
    // {2, 25} with 50 aims attribute 2 at 12.5, rounded to 13. The chain is read in the same
    // handler as the write.
    void write_attribute_pair(Attribute a, durvik::AttributePair pair, u32 m, bool verbose) {
        with_context([&](ModContext& ctx) {
            durvik::write_attribute_pair(ctx, player.handle, durvik::character_chain(ctx), a, pair,
                                         m, verbose);
        });
    }
    void write_app_field(Attribute a, u32 m, bool verbose) {
        with_context([&](ModContext& ctx) {
            durvik::write_app_field(ctx, durvik::character_chain(ctx), a, m, verbose);
        });
    }
    bool app_field_holds(Attribute a, u32 m) {
        return with_context([&](ModContext& ctx) {
            return durvik::app_field_holds(ctx, durvik::character_chain(ctx), a, m);
        });
    }
    // Takes the probe's matches as they were found, so the probe has to be run before this.
    void write_matched_stats(const durvik::StatProbe& probe, Attribute a, u32 m) {
        with_context([&](ModContext& ctx) { durvik::write_matched_stats(ctx, probe, a, m); });
    }
    void log_fitness_snapshot(Optional<durvik::CharacterChain> chain) {
        with_context([&](ModContext& ctx) { durvik::log_fitness_snapshot(ctx, chain); });
    }
    static game::StatKey app(u32 field, u32 scope = durvik::story_fitness_scope) {
        return {durvik::fitness_app_base, field, scope};
    }
    // A stat found by name has 0 as its middle word; the app's stats have their field there.
    static game::StatKey named(const std::string& base, const std::string& scope) {
        return {game::stat_name_hash(base), 0, game::stat_name_hash(scope)};
    }

    durvik::PlayerEntity player;
};

// Each of durvik's rows names a function of the game by its hash, and the game has it.
TEST_F(FitnessStatsTest, DurviksRowsAreTheGamesScriptFunctions) {
    for (const ScriptFunction* row : durvik::script::all_rows) {
        SCOPED_TRACE(row->name.data());
        // `no_skip` also means that the game has no such function. The ASSERT below is needed
        // because the index goes straight into the list of natives.
        const int index = game_index(*row);
        ASSERT_NE(index, no_skip);
        EXPECT_EQ(text(row->name), game::natives()[index].name);
        EXPECT_TRUE(with_context([&](ModContext& ctx) { return ctx.script().found(*row); }));
    }
}

TEST_F(FitnessStatsTest, TheFitnessScopeFollowsTheCharacterBeingPlayed) {
    EXPECT_EQ(durvik::fitness_scope(chain()), durvik::story_fitness_scope);
    EXPECT_EQ(durvik::fitness_scope({}), durvik::other_fitness_scope);
    // Another character: the chain reads, but the scope is the other one.
    model().character_of_player[0] = 0x9B22DBAF;
    ASSERT_TRUE(chain().has_value());
    EXPECT_EQ(chain().value().record, 0x2Du);
    EXPECT_EQ(durvik::fitness_scope(chain()), durvik::other_fitness_scope);

    // The write lands in the scope's stat and not in the other one.
    model().add_int_stat(app(durvik::app_field::muscle, durvik::story_fitness_scope), 0);
    // Both scopes get the stat, so that a write to the wrong one would be seen and not just be
    // lost.
    model().add_int_stat(app(durvik::app_field::muscle, durvik::other_fitness_scope), 0);
    // A stored 0 is taken as a level from 0 to 4, so the full slider writes 4 and not 100.
    write_app_field(Attribute::muscle, 100, false);
    EXPECT_EQ(model().stat(app(durvik::app_field::muscle, durvik::other_fitness_scope))->int_value,
              4);
    EXPECT_EQ(model().stat(app(durvik::app_field::muscle))->int_value, 0);
}

TEST_F(FitnessStatsTest, WithoutOneOfItsNativesThereIsNoChain) {
    for (const ScriptFunction* missing :
         {&durvik::script::player_index, &durvik::script::player_character,
          &durvik::script::character_record}) {
        SCOPED_TRACE(missing->name.data());
        // Each round leaves out a single function, which shows that any of the three alone breaks
        // the chain.
        start_with({}, game_index(*missing));
        EXPECT_FALSE(chain().has_value());
        EXPECT_EQ(durvik::fitness_scope(chain()), durvik::other_fitness_scope);
    }
}

TEST_F(FitnessStatsTest, AProbeThatMatchesNothingStillSaysItIsDone) {
    durvik::StatProbe probe;
    run_probe(probe);
    // done() says that the probe ran, not that it found something.
    EXPECT_TRUE(probe.done());
    EXPECT_TRUE(probe.records().empty());
    EXPECT_EQ(lines(),
              std::vector<std::string>{"durvik: stat probe complete (0 live stats matched)"});
}

TEST_F(FitnessStatsTest, TheProbeMatchesNamesInTheFixedOrderOnce) {
    // Registered in another order than the lines below, so that the order can only come from the
    // probe's own lists.
    model().add_int_stat(named("DRIVING", "STORY"), 7);
    model().add_float_stat(named("CARDIO", "SP1"), 45.5f);
    model().add_int_stat(named("SP0_STRENGTH", ""), 12);
    model().add_int_stat(named("STRENGTH", "SP"), 13);
    // A name that is on no attribute's list is never looked at.
    model().add_int_stat(named("WEIGHT", ""), 50);
    durvik::StatProbe probe;
    run_probe(probe);
    EXPECT_EQ(lines(), (std::vector<std::string>{
                           "durvik: matched Strength (melee) stat base=STRENGTH scope=SP",
                           "durvik: matched Strength (melee) stat base=SP0_STRENGTH scope=",
                           "durvik: matched Cardio / Stamina stat base=CARDIO scope=SP1",
                           "durvik: matched Driving stat base=DRIVING scope=STORY",
                           "durvik: stat probe complete (4 live stats matched)",
                       }));
    ASSERT_EQ(probe.records().size(), 4u);
    // Index 1 is SP0_STRENGTH with an empty scope, so the last two words of its key are 0. A
    // record also keeps whether its stat is a float, as CARDIO at index 2 is.
    const durvik::ProbeRecord& strength = probe.records()[1];
    EXPECT_EQ(strength.attribute, Attribute::strength);
    EXPECT_EQ(strength.key, (StatKey{0x906B2799, 0, 0}));
    EXPECT_FALSE(strength.is_float);
    EXPECT_TRUE(probe.records()[2].is_float);

    // Once per mod state, also after the game registers more.
    int asked = model().calls("stat_exists");
    // STEALTH is a name the probe looks for, so a second pass would match it. The unchanged count
    // and the empty log show that no second pass took place.
    model().add_int_stat(named("STEALTH", ""), 1);
    host().clear_debug_output();
    run_probe(probe);
    EXPECT_EQ(model().calls("stat_exists"), asked);
    EXPECT_TRUE(lines().empty());
    EXPECT_EQ(probe.records().size(), 4u);
}

TEST_F(FitnessStatsTest, MatchedStatsTakeTheSliderInTheirOwnType) {
    // Three stats belong to shooting, one of them a float; STEALTH is there to show that another
    // attribute's match is left alone.
    model().add_int_stat(named("SHOOTING", ""), 1);
    model().add_float_stat(named("SHOOTING_ABILITY", "SP0"), 1.0f);
    model().add_int_stat(named("SP1_SHOOTING_ABILITY", "SP1"), 1);
    model().add_int_stat(named("STEALTH", ""), 1);
    durvik::StatProbe probe;
    run_probe(probe);
    // Gone since the probe (another game mode): not written, and nothing fails.
    model().remove_stat(named("SP1_SHOOTING_ABILITY", "SP1"));
    write_matched_stats(probe, Attribute::shooting, 100);
    // The stat that is gone drops out at the existence test, before its reference is asked for,
    // which leaves two. The probe's own run is in this count too and added none.
    EXPECT_EQ(model().calls("stat_reference"), 2);
    EXPECT_EQ(model().stat(named("SHOOTING", ""))->int_value, 100);
    EXPECT_EQ(model().stat(named("SHOOTING_ABILITY", "SP0"))->float_value, 100.0f);
    EXPECT_EQ(model().stat(named("STEALTH", ""))->int_value, 1);
    // An unchanged value is written again: only the existence test guards the write.
    write_matched_stats(probe, Attribute::shooting, 100);
    EXPECT_EQ(model().stat(named("SHOOTING", ""))->writes, 2);
    // Four matches and the closing line make five, so neither round of writes logged anything.
    EXPECT_EQ(lines().size(), 5u) << "the probe's lines only";
}

TEST_F(FitnessStatsTest, AVerboseAttributeWriteLogsBothReadsBeforeAndAfter) {
    // The rank and the character's points are two separate stores. Both start at 4, so that each
    // read in the line can be told from the 0 of a fresh game.
    ped_state().rank[2] = 4;
    model().points[model().player_record()][2] = 4;
    write_attribute_pair(Attribute::strength, {2, 25}, 50, true);
    EXPECT_EQ(lines(),
              std::vector<std::string>{"durvik: Strength (melee) attr=2 (50% -> target=13): rank "
                                       "Some(4)->Some(13), char_pts Some(4)->Some(13)"});
    EXPECT_EQ(model().points[model().player_record()][2], 13);
    // The points are what gets written; the rank reads 13 afterwards without having been set
    // directly.
    EXPECT_EQ(model().calls("attribute_set"), 0);

    // Verbose writes even a value that is there already.
    host().clear_debug_output();
    write_attribute_pair(Attribute::strength, {2, 25}, 50, true);
    EXPECT_EQ(model().calls("character_points_set"), 2);
    EXPECT_EQ(lines().size(), 1u);
}

TEST_F(FitnessStatsTest, AQuietWriteLeavesARankAtItsTargetAlone) {
    // One attribute whose quiet writes are not logged and one whose writes are, as the next test
    // shows. 80% of 100 is the 80 already in place, so both must stay silent.
    for (Attribute a : {Attribute::strength, Attribute::muscle}) {
        ped_state().rank[29] = 80;
        write_attribute_pair(a, {29, 100}, 80, false);
    }
    EXPECT_EQ(model().calls("character_points_set"), 0);
    EXPECT_TRUE(lines().empty());
}

TEST_F(FitnessStatsTest, QuietWritesOfBodyValuesAreLoggedAndOthersAreNot) {
    // Shooting is written like the other two, and its rank of 60 is checked because it leaves no
    // line to show for it.
    write_attribute_pair(Attribute::shooting, {35, 100}, 60, false);
    write_attribute_pair(Attribute::muscle, {29, 100}, 80, false);
    write_attribute_pair(Attribute::weight, {14, 100}, 30, false);
    EXPECT_EQ(ped_state().rank[35], 60);
    EXPECT_EQ(lines(), (std::vector<std::string>{
                           "durvik: lock: Body: Muscle attr #29 -> 80 (now Some(80))",
                           "durvik: lock: Body: Weight attr #14 -> 30 (now Some(30))",
                       }));
    // The game keeps its own value: the line shows what it holds.
    host().clear_debug_output();
    model().refuse_attribute_writes = true;
    // Weight still holds the 30 written above. The line showing 30 beside a target of 70 proves
    // that `now` is a read made after the write and not the target repeated.
    write_attribute_pair(Attribute::weight, {14, 100}, 70, false);
    EXPECT_EQ(lines(),
              std::vector<std::string>{"durvik: lock: Body: Weight attr #14 -> 70 (now Some(30))"});
}

TEST_F(FitnessStatsTest, WithoutTheChainTheRankIsSetDirectly) {
    start_with({}, game_index(durvik::script::character_record));
    // Without a character record there are no points to read or write, so both of their reads
    // print None, while the rank itself goes from 0 to 25.
    write_attribute_pair(Attribute::health, {0, 25}, 100, true);
    EXPECT_EQ(ped_state().rank[0], 25);
    EXPECT_EQ(model().calls("character_points_set"), 0);
    EXPECT_EQ(model().calls("character_points_get"), 0);
    EXPECT_EQ(lines(), std::vector<std::string>{"durvik: Health / Vitality attr=0 (100% -> "
                                                "target=25): rank Some(0)->Some(25), char_pts "
                                                "None->None"});
}

TEST_F(FitnessStatsTest, WithoutThePointsSetterNothingIsWritten) {
    // The chain is there, so the rank alone is not set behind the record's back.
    start_with({}, game_index(durvik::script::character_points_set));
    // Only the setter is missing, so the points still read as Some(0), where a missing chain gives
    // None. The line gives the target of 100 and shows that nothing moved.
    write_attribute_pair(Attribute::health, {30, 100}, 100, true);
    EXPECT_EQ(ped_state().rank[30], 0);
    EXPECT_EQ(model().calls("attribute_set"), 0);
    EXPECT_EQ(lines(), std::vector<std::string>{"durvik: Health / Vitality attr=30 (100% -> "
                                                "target=100): rank Some(0)->Some(0), char_pts "
                                                "Some(0)->Some(0)"});
}

TEST_F(FitnessStatsTest, AppFieldWrites) {
    // The three words are the key's parts in the order app() fills them: base, field, scope.
    const std::string muscle =
        "durvik: phone_fitness Body: Muscle Stat(0x29BF0DEE, 0xBA36579A, 0xB3634B85) ";
    struct Case {
        const char* what;
        Optional<i32> stored; // none: not registered
        bool unreadable, refused;
        u32 slider;
        bool verbose;
        i32 after;
        std::string line; // empty: no line
    };
    // The stored value decides the unit: 3 is a level, so 100% aims at 4, while 80 is a
    // percentage, so 100% aims at 100. A slider of 10 gives 0.4 of a level, which rounds to the 0
    // already there. When the value can't be read its unit is unknown and a level is written: 60%
    // of 4 is 2.4, so 2 replaces even a stored 90.
    const Case cases[] = {
        {"level to level", 3, false, false, 100, false, 4,
         muscle + "Some(3) -> target=4 (ok=true) -> Some(4)"},
        {"percentage to percentage", 80, false, false, 100, false, 100,
         muscle + "Some(80) -> target=100 (ok=true) -> Some(100)"},
        {"already there, quiet", 0, false, false, 10, false, 0, ""},
        {"already there, verbose", 0, false, false, 10, true, 0,
         muscle + "Some(0) -> target=0 (ok=true) -> Some(0)"},
        {"refused", 3, false, true, 100, false, 3,
         muscle + "Some(3) -> target=4 (ok=false) -> Some(3)"},
        {"unreadable: the level", 90, true, false, 60, false, 2,
         muscle + "None -> target=2 (ok=true) -> None"},
        {"not registered, quiet", {}, false, false, 100, false, 0, ""},
        {"not registered, verbose",
         {},
         false,
         false,
         100,
         true,
         0,
         "durvik: phone_fitness Body: Muscle Stat(0x29BF0DEE, 0xBA36579A, 0xB3634B85) not "
         "registered"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start_with({});
        const game::StatKey key = app(durvik::app_field::muscle);
        // The stat is looked up and dereferenced only in rows that register it; the two switches
        // can be set only once it exists.
        if (c.stored) {
            model().add_int_stat(key, c.stored.value());
            model().stat(key)->unreadable = c.unreadable;
            model().stat(key)->refuse_writes = c.refused;
        }
        write_app_field(Attribute::muscle, c.slider, c.verbose);
        if (c.stored) {
            EXPECT_EQ(model().stat(key)->int_value, c.after);
        }
        EXPECT_EQ(lines(),
                  c.line.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.line});
        // A registered stat with no line is one that already had its value, so it must not be
        // written. An unregistered one must not be written either, even when a line reports it.
        if (!c.stored || c.line.empty()) {
            EXPECT_EQ(model().calls("stat_write_int"), 0);
        }
    }
    // Attributes without an app field touch no stat.
    start_with({});
    write_app_field(Attribute::strength, 100, true);
    EXPECT_EQ(model().calls("stat_exists"), 0);
}

TEST_F(FitnessStatsTest, AppFieldHolds) {
    struct Case {
        const char* what;
        Optional<i32> stored;
        bool unreadable;
        u32 slider;
        bool holds;
    };
    // The units are those of the write: a stored 4 meets 100%, a stored 60 meets 60%, and 5 is the
    // first value taken as a percentage. A slider of 250 counts as 100. A stat that is not
    // registered counts as held, since there is nothing to put right, but one that can't be read
    // does not.
    const Case cases[] = {
        {"not registered: nothing to hold", {}, false, 100, true},
        {"the level", 4, false, 100, true},
        {"another level", 3, false, 100, false},
        {"the percentage", 60, false, 60, true},
        {"another percentage", 80, false, 60, false},
        {"a level at 0", 0, false, 10, true},
        {"5 is a percentage", 5, false, 5, true},
        {"capped slider", 100, false, 250, true},
        {"unreadable", 4, true, 100, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start_with({});
        if (c.stored) {
            model().add_int_stat(app(durvik::app_field::cardio), c.stored.value());
            model().stat(app(durvik::app_field::cardio))->unreadable = c.unreadable;
        }
        EXPECT_EQ(app_field_holds(Attribute::cardio, c.slider), c.holds);
    }
    EXPECT_TRUE(app_field_holds(Attribute::lung, 0));
}

TEST_F(FitnessStatsTest, TheSnapshotLineShowsEveryAppValue) {
    // CARDIO is left unregistered, so that the line also shows how a missing value prints.
    model().add_int_stat(app(durvik::app_field::muscle), 2);
    model().add_int_stat(app(durvik::app_field::focus), 4);
    model().add_int_stat(app(durvik::app_field::weight), 50);
    // The `agg` value has a base and a scope of its own, so it reads Some(3) in both lines, with
    // the chain and without it.
    model().add_int_stat({0x53CCC733, durvik::app_field::muscle, 0xD609028B}, 3);
    model().add_int_stat({0x6A2105EE, durvik::app_field::muscle, durvik::story_fitness_scope}, 2);
    // In another scope than the character's: not the one the line is about.
    model().add_int_stat({0xBC5BFE69, durvik::app_field::muscle, durvik::other_fitness_scope}, 9);
    log_fitness_snapshot(chain());
    EXPECT_EQ(lines(), std::vector<std::string>{
                           "durvik: phone_fitness snapshot (scope=0xB3634B85): MUSCLE=Some(2) "
                           "CARDIO=None FOCUS=Some(4) WEIGHT=Some(50) | agg MUSCLE=Some(3) "
                           "CARDIO=None | MUSCLE companions (Some(2), None)"});
    host().clear_debug_output();
    // With no chain the scope falls back to the other one. The four app values and the first
    // companion turn to None, and the second companion, registered there with 9, comes into view.
    log_fitness_snapshot({});
    EXPECT_EQ(lines(), std::vector<std::string>{
                           "durvik: phone_fitness snapshot (scope=0x25350E5C): MUSCLE=None "
                           "CARDIO=None FOCUS=None WEIGHT=None | agg MUSCLE=Some(3) CARDIO=None | "
                           "MUSCLE companions (None, Some(9))"});
}

TEST_F(FitnessStatsTest, TheReadsNeverAskOffTheMeasuredBuild) {
    model().add_int_stat(app(durvik::app_field::muscle), 2);
    // The stat stays in the game, so the `not registered` line and the missing player below come
    // from the changed stamp alone.
    mod.set_build_stamp(0x12345678);
    write_app_field(Attribute::muscle, 100, true);
    EXPECT_FALSE(player_entity().has_value());
    EXPECT_EQ(model().stat(app(durvik::app_field::muscle))->int_value, 2);
    EXPECT_EQ(lines(), std::vector<std::string>{
                           "durvik: phone_fitness Body: Muscle Stat(0x29BF0DEE, 0xBA36579A, "
                           "0xB3634B85) not registered"});
}

// The Game now texts, for one attribute in a game set up by `prepare`.
class GameNowTest : public FitnessStatsTest {
  protected:
    durvik::GameNowTexts texts(Attribute a) {
        // The member probe is handed over, not a new one, so matches found by one text serve the
        // next.
        return with_context([&](ModContext& ctx) { return durvik::game_now(ctx, probe, a); });
    }
    durvik::StatProbe probe;
};

TEST_F(GameNowTest, Texts) {
    const std::string nothing = "Game now: this game has no stat for it that the mod can read or "
                                "set, so this slider changes nothing you can check.";
    // The help text names a stat by base and scope, each as eight hex digits; an empty scope shows
    // as eight zeros.
    const std::string stamina = hex8(game::stat_name_hash("STAMINA")) + "/00000000";
    const std::string cardio_sp1 =
        hex8(game::stat_name_hash("CARDIO")) + "/" + hex8(game::stat_name_hash("SP1"));
    const std::string lung = hex8(game::stat_name_hash("LUNG")) + "/00000000";
    struct Case {
        const char* what;
        Attribute attribute;
        // A plain function pointer, so the lambdas below can't capture anything. They get the
        // image and the ped as arguments and can use app() and named() because those are static.
        void (*prepare)(game::GameImage& image, u64 ped);
        std::string row, help;
    };
    // Entries come in a fixed order: the app value, the attribute's rank, then the matched stats.
    // The help text lists them all, the row only the first two. Floats are shown rounded, so 45.6
    // becomes 46 and 29.5 becomes 30.
    const Case cases[] = {
        {"nothing to read", Attribute::stealth, [](game::GameImage&, u64) {}, "no game stat",
         nothing},
        {"the app's raw value and the first attribute's rank", Attribute::muscle,
         [](game::GameImage& g, u64 ped) {
             // 80 is a stored percentage, but the text puts the raw value over the highest level,
             // which gives 80/4.
             g.model().add_int_stat(app(durvik::app_field::muscle), 80);
             g.model().entity_at(ped)->rank[29] = 64;
         },
         "app 80/4 64/100",
         "Game now: fitness app level 80/4, character attribute #29 rank 64/100."},
        {"a rank of 0 still reads", Attribute::strength, [](game::GameImage&, u64) {}, "0/100",
         "Game now: character attribute #32 rank 0/100."},
        {"the row shows two entries, the help text all", Attribute::cardio,
         [](game::GameImage& g, u64 ped) {
             // Four values can be read here. The app value and the rank fill the row, so the two
             // stats appear in the help text alone.
             g.model().add_int_stat(app(durvik::app_field::cardio), 3);
             g.model().entity_at(ped)->rank[31] = 100;
             g.model().add_int_stat(named("STAMINA", ""), 77);
             g.model().add_float_stat(named("CARDIO", "SP1"), 45.6f);
         },
         "app 3/4 100/100",
         "Game now: fitness app level 3/4, character attribute #31 rank 100/100, stat " + stamina +
             " = 77, stat " + cardio_sp1 + " = 46."},
        {"stats fill the row up to two", Attribute::stealth,
         [](game::GameImage& g, u64) {
             g.model().add_int_stat(named("STEALTH_ABILITY", ""), 1);
             g.model().add_int_stat(named("STEALTH", ""), 2);
             g.model().add_int_stat(named("STEALTH", "SP0"), 3);
         },
         "stat 1 stat 2",
         "Game now: stat " + hex8(game::stat_name_hash("STEALTH_ABILITY")) +
             "/00000000 = 1, stat " + hex8(game::stat_name_hash("STEALTH")) +
             "/00000000 = 2, stat " + hex8(game::stat_name_hash("STEALTH")) + "/" +
             hex8(game::stat_name_hash("SP0")) + " = 3."},
        {"a stat that does not read is left out", Attribute::lung,
         [](game::GameImage& g, u64) {
             g.model().add_int_stat(named("LUNG_CAPACITY", ""), 5);
             // The probe still matches this stat, but without a reading it is dropped and not
             // shown as 0, which leaves the row with a single entry.
             g.model().stat(named("LUNG_CAPACITY", ""))->unreadable = true;
             g.model().add_float_stat(named("LUNG", ""), 29.5f);
         },
         "stat 30",
         "Game now: stat " + lung +
             " = 30, sets how long you can stay under water (10 s at 0%, 1000 s at 100%)."},
        {"under water alone is no game stat", Attribute::lung, [](game::GameImage&, u64) {},
         "no game stat", nothing},
        {"no player: the app alone", Attribute::focus,
         [](game::GameImage& g, u64) {
             g.model().add_int_stat(app(durvik::app_field::focus), 2);
             // Without a ped there is no rank to read, while the app's stat does not depend on
             // one.
             g.set_player(0);
         },
         "app 2/4", "Game now: fitness app level 2/4."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        start_with({});
        // A probe that has run does not look again, so keeping the old one would carry the matches
        // of the previous case into this new game.
        probe = durvik::StatProbe{};
        c.prepare(*image, ped);
        durvik::GameNowTexts t = texts(c.attribute);
        EXPECT_EQ(text(t.row), c.row);
        EXPECT_EQ(text(t.help), c.help);
    }
}

TEST_F(GameNowTest, TheFirstTextRunsTheProbe) {
    model().add_int_stat(named("FLYING", ""), 9);
    // Nothing in this test runs the probe itself, so done() can only turn true through this call.
    durvik::GameNowTexts t = texts(Attribute::flying);
    EXPECT_TRUE(probe.done());
    EXPECT_EQ(text(t.row), "stat 9");
    EXPECT_EQ(lines().back(), "durvik: stat probe complete (1 live stats matched)");
}

// Effects, against the player's ped.
class EffectTest : public FitnessStatsTest {
  protected:
    // The first option asks for the ability meters to be set up, the second says that infinite
    // stamina has the multipliers.
    void run(Attribute a, u32 slider, durvik::EffectOptions options = {}) {
        with_context(
            [&](ModContext& ctx) { durvik::run_special_effect(ctx, player, a, slider, options); });
    }
};

TEST_F(EffectTest, CardioSetsTheMultipliersUnlessInfiniteStaminaHasThem) {
    // 40% gives a drain of 1.0 and a recharge of 2.05, and the next test has 0.25 and 4.0 at 100%:
    // a higher slider tires the ped more slowly and restores it faster.
    run(Attribute::cardio, 40);
    EXPECT_FLOAT_EQ(ped_state().stamina_drain, 1.0f);
    EXPECT_FLOAT_EQ(ped_state().stamina_recharge, 2.05f);
    EXPECT_EQ(model().calls("stamina_set"), 0); // no refill below 100%

    // The values infinite stamina would have put there. The slider goes to 0 for the next run, far
    // from the 40 above, and they must still come through untouched.
    ped_state().stamina_drain = 0.0f;
    ped_state().stamina_recharge = 10.0f;
    run(Attribute::cardio, 0, {false, true});
    EXPECT_EQ(ped_state().stamina_drain, 0.0f);
    EXPECT_EQ(ped_state().stamina_recharge, 10.0f);
}

TEST_F(EffectTest, CardioAtTheTopRefillsToAtLeastTheFullAmount) {
    // The result is the larger of the present amount and 100: 40 is raised to 100, but 250 stays,
    // so a refill takes nothing away.
    const std::pair<float, float> cases[] = {{250.0f, 250.0f}, {40.0f, 100.0f}, {100.0f, 100.0f}};
    for (auto [before, after] : cases) {
        ped_state().stamina = before;
        run(Attribute::cardio, 100);
        EXPECT_EQ(ped_state().stamina, after) << before;
        EXPECT_FLOAT_EQ(ped_state().stamina_drain, 0.25f);
        EXPECT_FLOAT_EQ(ped_state().stamina_recharge, 4.0f);
    }
    // A game that gives no stamina reading still gets the full amount.
    start_with({}, game_index(durvik::script::stamina_get));
    ped_state().stamina = 12.0f;
    // The infinite stamina option is on here, and the refill still happens: the option holds back
    // the multipliers only.
    run(Attribute::cardio, 100, {false, true});
    EXPECT_EQ(ped_state().stamina, 100.0f);
}

TEST_F(EffectTest, HealthAtTheTopRefillsToTheMaximum) {
    ped_state().health = 50;
    // An uneven maximum, so that a fill to some fixed amount would not pass for a fill to the
    // ped's own maximum.
    ped_state().max_health = 328;
    run(Attribute::health, 99);
    EXPECT_EQ(ped_state().health, 50);
    run(Attribute::health, 100);
    EXPECT_EQ(ped_state().health, 328);
    // A ped that has gone since the handle was taken: nothing is set.
    image->replace_entity(game::EntityKind::ped, ped);
    ped_state().health = 10;
    run(Attribute::health, 100);
    EXPECT_EQ(ped_state().health, 10);
    // The one call is the earlier fill to 328, so the ped that has gone was not written to at all.
    EXPECT_EQ(model().calls("set_health"), 1);
}

TEST_F(EffectTest, FocusAtTheTopFillsTheMetersAndSetsThemUpWhenAskedFor) {
    // Setting the meters up is asked for here, yet below 100% nothing is filled.
    run(Attribute::focus, 99, {true, false});
    EXPECT_EQ(model().calls("ability_fill"), 0);

    // Filling does not depend on the option: the meters reach 1 while they stay locked and no
    // level is set.
    run(Attribute::focus, 100);
    for (const game::AbilityMeter& m : ped_state().meters) {
        EXPECT_EQ(m.fill, 1.0f);
        EXPECT_FALSE(m.unlocked);
    }
    EXPECT_EQ(model().calls("ability_level"), 0);

    // Cleared, so that the full meters left by the run above can't stand in for a fill that did
    // not happen.
    ped_state().meters = {};
    run(Attribute::focus, 100, {true, false});
    for (const game::AbilityMeter& m : ped_state().meters) {
        EXPECT_TRUE(m.unlocked);
        EXPECT_EQ(m.level, 2);
        EXPECT_EQ(m.fill, 1.0f);
    }
    EXPECT_EQ(model().calls("ability_unlock"), 2);
    // Six level calls go with two unlocks, three to a meter, and each meter ends at level 2.
    EXPECT_EQ(model().calls("ability_level"), 6);
}

TEST_F(EffectTest, LungCapacityAndShootingFollowTheSlider) {
    // Up to 99 the seconds are 10 + 3 × slider: 160 at 50 and 307 at 99. The top is a step of its
    // own, 1000 where the line would give 310.
    const std::pair<u32, float> lung[] = {{0, 10.0f}, {50, 160.0f}, {99, 307.0f}, {100, 1000.0f}};
    for (auto [slider, seconds] : lung) {
        run(Attribute::lung, slider);
        EXPECT_EQ(ped_state().lung_capacity, seconds) << slider;
    }
    // 150 is above the slider's range and is cut to 100.
    run(Attribute::shooting, 150);
    EXPECT_EQ(ped_state().shooting, 100);
    run(Attribute::shooting, 35);
    EXPECT_EQ(ped_state().shooting, 35);
}

TEST_F(EffectTest, AttributesWithoutAnEffectCallNothing) {
    // A full slider with the meters' setup asked for is where the other attributes do the most, so
    // silence here is the strongest test.
    for (Attribute a : {Attribute::strength, Attribute::stealth, Attribute::flying,
                        Attribute::driving, Attribute::muscle, Attribute::weight})
        run(a, 100, {true, false});
    // The whole list of script functions is checked, and the fixed functions after it, so an
    // effect that calls something unexpected shows up by name.
    for (const auto& n : game::natives()) EXPECT_EQ(model().calls(n.name), 0) << n.name;
    for (const auto& f : game::fixed_functions())
        if (std::string(f.name) != "script_handle") {
            EXPECT_EQ(model().calls(f.name), 0) << f.name;
        }
}

} // namespace
} // namespace mirel::testing
