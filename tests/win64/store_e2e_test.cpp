// The store on the real DLL: a mod's values survive an unload and the next load, a folder
// that can't be written for a while loses nothing once it can, and writes that fail leave
// the saved file as it was.
#include "e2e_fixture.h"

namespace e2e {
namespace {

using Store = DllTest;

constexpr std::int32_t queued = 0, unloaded = 0;

class Keeper {
  public:
    explicit Keeper(LoadMethod method) : copy_(host(), load_fresh_copy(method, "mirel-keeper")) {
        copy_.connect();
        copy_.use_game_folders(folders_);
        copy_.input_call();
    }
    void run(const char* action, std::uint64_t ms) {
        EXPECT_EQ(copy_.queue_action(action), queued) << action;
        host().set_time_ms(ms);
        copy_.input_call();
    }
    void tick(std::uint64_t ms) {
        host().set_time_ms(ms);
        copy_.input_call();
    }
    std::int32_t unload() { return copy_.unload(); }

  private:
    sim::GameFolders folders_;
    sim::ModCopy copy_;
};

std::string store_text() {
    return sim::read_text_file(host().game_dir() + "mods\\mirel-keeper\\store.txt");
}

TEST_P(Store, ValuesSurviveAnUnloadAndTheNextLoad) {
    {
        Keeper first(GetParam());
        first.run("remember", 10000);
        // Younger than a second: only the unload writes it.
        host().set_time_ms(10200);
        EXPECT_EQ(first.unload(), unloaded);
    }
    EXPECT_EQ(store_text(), "# Mirel store 1\nkeeper.count\t1\nkeeper.seen\ttrue\n");

    Keeper second(GetParam());
    second.run("remember", 20000);
    second.run("recall", 20016);
    EXPECT_TRUE(contains(log_messages(), "keeper: count 2, seen true"));
    second.tick(21016);
    EXPECT_EQ(store_text(), "# Mirel store 1\nkeeper.count\t2\nkeeper.seen\ttrue\n");
    EXPECT_EQ(second.unload(), unloaded);
}

TEST_P(Store, AFolderThatCantBeWrittenForAWhileLosesNothing) {
    Keeper keeper(GetParam());
    host().set_writable("mods", false);
    keeper.run("remember", 10000);
    keeper.tick(11000);
    keeper.run("remember", 11500);
    keeper.tick(12600); // the retry after a second's pause fails as well
    EXPECT_TRUE(contains(log_messages(), "store: file error: can't create the mod's folder"));
    host().set_writable("mods", true);
    keeper.tick(13600); // paused for two seconds now
    EXPECT_EQ(sim::file_exists(host().game_dir() + "mods\\mirel-keeper\\store.txt"), false);
    keeper.tick(14600);
    EXPECT_EQ(store_text(), "# Mirel store 1\nkeeper.count\t2\nkeeper.seen\ttrue\n");
    EXPECT_TRUE(contains(log_messages(), "store: store.txt written after 2 failed attempt(s)"));
    EXPECT_EQ(keeper.unload(), unloaded);
}

TEST_P(Store, WritesThatFailLeaveTheSavedFileAsItWas) {
    const std::string saved = "# Mirel store 1\nkeeper.count\t1\nkeeper.seen\ttrue\n";
    {
        Keeper first(GetParam());
        first.run("remember", 10000);
        first.tick(11000);
        ASSERT_EQ(store_text(), saved);
        host().fail_writes_after(0);
        first.run("remember", 12000);
        first.tick(13000);
        EXPECT_EQ(store_text(), saved);
        EXPECT_EQ(first.unload(), unloaded); // its write fails as well
        EXPECT_EQ(store_text(), saved);
        host().fail_writes_after(-1);
    }
    Keeper second(GetParam());
    second.run("recall", 20000);
    EXPECT_TRUE(contains(log_messages(), "keeper: count 1, seen true"));
    EXPECT_EQ(second.unload(), unloaded);
}

INSTANTIATE_TEST_SUITE_P(Dll, Store,
                         ::testing::Values(LoadMethod::WindowsLoader, LoadMethod::HandMapped),
                         method_name);

} // namespace
} // namespace e2e
