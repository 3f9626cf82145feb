// A mod's own script functions: declared as rows in its source, found in the game's code once,
// called through the context with their arguments and results checked against the rows.
#include "game_fixture.h"

#include "mirel/mod.h"

#include <string>

namespace mirel::testing {
namespace {

constexpr ScriptFunction stamina_get = {
    "stamina_get", 0x49EC11AA34BD501D, ScriptType::Float32, {ScriptType::Handle}};
constexpr ScriptFunction stamina_set = {
    "stamina_set", 0x76405DE098A97F2F, ScriptType::None, {ScriptType::Handle, ScriptType::Float32}};
// A hash the stand-in game has no handler for.
constexpr ScriptFunction absent_fn = {"absent_fn", 0x0123456789ABCDEF, ScriptType::Int32, {}};
// Never declared by the mod.
constexpr ScriptFunction undeclared = {"ability_meter",
                                       0xCB46515410D66217,
                                       ScriptType::Float32,
                                       {ScriptType::Handle, ScriptType::Int32}};

// The body of the running test's handler. It is global because the setup function and the action's
// lambda capture nothing and so cannot reach a test's locals.
std::function<void(ModContext&)> g_step;

void scripted_setup(ModDefinition& mod) {
    mod.use_script_functions({&stamina_get, &stamina_set, &absent_fn});
    mod.add_action("step", [](ModContext& ctx) -> Status {
        // Calling an empty std::function would throw, so without a step the action just succeeds.
        if (g_step) g_step(ctx);
        return {};
    });
}
constexpr ModEntry scripted_mod = {"scripted", "1.0", &scripted_setup};

class ScriptFunctionsTest : public ModuleTest {
  protected:
    const ModEntry* mod_under_test() const override { return &scripted_mod; }
    void SetUp() override {
        ModuleTest::SetUp();
        // The module gets the image's base, and the player is added, before input_call, so that
        // call already runs against a filled image.
        mod.set_game_base(image.base());
        ped = image.add_player();
        mod.input_call();
    }
    void TearDown() override {
        g_step = {};
        // The base is reset while the image still exists: as a member it is destroyed only after
        // TearDown, so the module does not keep the base of an image that is gone.
        mod.set_game_base(0);
        ModuleTest::TearDown();
    }
    // Runs the step inside an action handler, which is where a ModContext is handed out. The
    // action is queued and one frame runs it, so the step has finished when this returns and may
    // capture locals by reference.
    void in_handler(std::function<void(ModContext&)> step) {
        bool ran = false;
        g_step = [&](ModContext& ctx) {
            ran = true;
            step(ctx);
        };
        ASSERT_EQ(mod.queue_action("step"), module::queued);
        mod.frame(16);
        g_step = {};
        // Expectations inside a step that never ran would fail nothing; this makes the skipped
        // step itself a failure.
        ASSERT_TRUE(ran);
    }
    static ScriptHandle player_handle(ModContext& ctx) {
        Result<ScriptHandle> handle = ctx.world().script_handle(ctx.world().player().value());
        // EXPECT and not ASSERT, which needs a function returning void; after a failure the caller
        // goes on with a default handle.
        EXPECT_TRUE(handle.ok());
        return handle.ok() ? handle.value() : ScriptHandle{};
    }

    sim::game::GameImage image;
    u64 ped = 0;
};

TEST_F(ScriptFunctionsTest, DeclaredFunctionsAreCalledThroughTheirRows) {
    image.model().entity_at(ped)->stamina = 250.0f;
    in_handler([](ModContext& ctx) {
        ScriptHandle player = player_handle(ctx);
        Result<float> read = ctx.script().call_float(stamina_get, NativeArgs(player));
        ASSERT_TRUE(read.ok());
        EXPECT_EQ(read.value(), 250.0f);
        EXPECT_TRUE(ctx.script().call(stamina_set, NativeArgs(player, 100.0f)));
        EXPECT_TRUE(ctx.script().found(stamina_get));
        // A row is found only if it is declared and the game has code for its hash: absent_fn
        // lacks the second, the next one the first.
        EXPECT_FALSE(ctx.script().found(absent_fn));
        EXPECT_FALSE(ctx.script().found(undeclared));
    });
    EXPECT_EQ(image.model().entity_at(ped)->stamina, 100.0f);
}

TEST_F(ScriptFunctionsTest, CallsThatDoNotFitTheirRowAreRefusedWithoutCallingTheGame) {
    // The refused calls to stamina_set carry 1 and 5, so a stamina still at 40 at the end shows
    // that neither reached the game.
    image.model().entity_at(ped)->stamina = 40.0f;
    in_handler([](ModContext& ctx) {
        ScriptHandle player = player_handle(ctx);
        struct Case {
            const char* what;
            Error error;
            Status status;
        };
        // Brings float and int results to one Status, so that they fit one table. A call that
        // wrongly succeeds becomes an ok Status and fails the ASSERT in the loop.
        auto status_of = [](auto result) -> Status {
            if (result) return {};
            return result.error();
        };
        // The calls run here, in order, while the table is filled; the loop only compares. The
        // undeclared row gets arguments that fit it, so that only the missing declaration can be
        // the reason for its refusal.
        const Case cases[] = {
            {"a row the mod did not declare", Error::not_found(),
             status_of(ctx.script().call_float(undeclared, NativeArgs(player, 0)))},
            {"a function the game does not have", Error::unsupported("absent_fn"),
             status_of(ctx.script().call_int(absent_fn, NativeArgs()))},
            {"an argument too many",
             Error::invalid_argument("the arguments are not what the script function takes"),
             ctx.script().call(stamina_set, NativeArgs(player, 1.0f, 2))},
            {"a handle missing",
             Error::invalid_argument("the arguments are not what the script function takes"),
             ctx.script().call(stamina_set, NativeArgs(5.0f))},
            {"another result than the row's",
             Error::invalid_argument(
                 "the call asks for another result than the script function gives"),
             status_of(ctx.script().call_int(stamina_get, NativeArgs(player)))},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            ASSERT_FALSE(c.status.ok());
            EXPECT_EQ(c.status.error(), c.error);
        }
    });
    EXPECT_EQ(image.model().entity_at(ped)->stamina, 40.0f);
}

} // namespace
} // namespace mirel::testing
