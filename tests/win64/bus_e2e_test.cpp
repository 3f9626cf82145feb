// Three mods in one game on the real bus block: each joins it at the first fixed address and
// sees the others, durvik publishes its menu, the speech host is elected, a caller queues an
// action of another mod through its entry function, and unloading detaches.
#include "e2e_fixture.h"
#include "game_imports_stand_in.h"

#include <cstring>

namespace e2e {
namespace {

using BusMods = DllTest;

// The block's layout as every framework mod reads it.
constexpr std::uint64_t block_address = 0x4D4952000000;
constexpr std::size_t slots_at = 0x40, slot_size = 88, exports_at = 0x1640, export_size = 176;

using Entry = std::int32_t (*)(std::uint32_t op, const char* name, std::uint64_t name_length,
                               const std::uint8_t* arguments, std::uint64_t argument_length,
                               std::uint8_t* output, std::uint64_t capacity,
                               std::uint64_t* output_length);

struct SlotView {
    int index = -1;
    std::uint64_t heartbeat = 0, entry = 0;
};

const unsigned char* block() {
    return reinterpret_cast<const unsigned char*>(block_address);
}

template <typename T>
T read(std::size_t at) {
    T value;
    std::memcpy(&value, block() + at, sizeof(T));
    return value;
}

// The slot of a mod by name, with its generation nonzero.
SlotView slot_of(const std::string& name) {
    SlotView found;
    for (int i = 0; i < 64; ++i) {
        std::size_t at = slots_at + std::size_t(i) * slot_size;
        if (read<std::uint32_t>(at + 48) == 0) continue;
        if (std::string(reinterpret_cast<const char*>(block() + at)) != name) continue;
        found = {i, read<std::uint64_t>(at + 56), read<std::uint64_t>(at + 64)};
        break;
    }
    return found;
}

// "kind name=value" of every export owned by `slot`, in table order.
std::vector<std::string> exports_of(int slot) {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < 512; ++i) {
        std::size_t at = exports_at + i * export_size;
        if (read<std::uint16_t>(at) != slot + 1) continue;
        out.push_back(std::to_string(read<std::uint8_t>(at + 2)) + " " +
                      reinterpret_cast<const char*>(block() + at + 8) + "=" +
                      reinterpret_cast<const char*>(block() + at + 56));
    }
    return out;
}

std::string bus_line(const std::vector<std::string>& lines) {
    for (const auto& line : lines)
        if (line.rfind("bus: ", 0) == 0) return line;
    return "";
}

TEST_P(BusMods, ThreeModsFindEachOtherCallAndDetach) {
    GameImportsStandIn game;
    sim::ModCopy wave(host(), load_fresh_copy(GetParam(), "mirel-wave"));
    sim::ModCopy ticker(host(), load_fresh_copy(GetParam(), "mirel-ticker"));
    sim::ModCopy* mods[] = {mod.get(), &wave, &ticker};
    // Later than any heartbeat an earlier test of this process left on the bus.
    host().set_time_ms(1000000);
    std::uint16_t index = 0;
    for (sim::ModCopy* copy : mods) {
        copy->connect(index++, 3);
        copy->set_game_base(game.base());
        copy->publish_game_table(game.table());
        copy->input_call(); // start-up, joining the bus
    }
    const char* logs[] = {"mods\\mirel-durvik.log", "mods\\mirel-wave.log",
                          "mods\\mirel-ticker.log"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(logs[i]);
        std::string line = bus_line(log_messages(logs[i]));
        EXPECT_EQ(line.rfind("bus: at 0x4d4952000000, mod slot ", 0), 0u) << line;
        std::string others = "; " + std::to_string(i) + " other mod(s) running";
        EXPECT_EQ(line.substr(line.size() - others.size()), others) << line;
    }

    host().set_time_ms(1000016);
    for (sim::ModCopy* copy : mods) copy->input_call();
    SlotView durvik = slot_of("mirel-durvik"), waving = slot_of("mirel-wave");
    ASSERT_GE(durvik.index, 0);
    ASSERT_GE(waving.index, 0);
    EXPECT_EQ(durvik.heartbeat, 1000016u);
    EXPECT_NE(waving.entry, 0u);
    ASSERT_EQ(exports_of(durvik.index).size(), 5u);
    EXPECT_EQ(exports_of(durvik.index)[0], "3 menu=Durvik");
    EXPECT_EQ(exports_of(durvik.index)[1], "4 pad_host=4");
    EXPECT_EQ(exports_of(durvik.index)[3], "5 speech_host=1");
    EXPECT_EQ(exports_of(durvik.index)[4], "6 menu_keys=F10");
    // The mod's own export first, then the framework's.
    EXPECT_EQ(exports_of(waving.index),
              (std::vector<std::string>{"9 wave.style=friendly", "5 speech_host=1"}));
    // durvik's entry comes first in the table: it draws every mod's speech lines.
    EXPECT_TRUE(contains(log_messages(logs[1]), "speech: another mod draws speech lines"));
    EXPECT_TRUE(contains(log_messages(logs[2]), "speech: another mod draws speech lines"));
    EXPECT_FALSE(contains(log_messages(logs[0]), "speech: another mod draws speech lines"));

    // Called as another mod calls: op 3 queues wave's action, op 1 runs its command `count`
    // (one `Int`: a tag and 8 bytes) and finds no command `nothing`.
    auto entry = reinterpret_cast<Entry>(waving.entry);
    std::uint8_t out[16];
    std::uint64_t length = 7;
    EXPECT_EQ(entry(3, "wave", 4, nullptr, 0, out, sizeof out, &length), 0);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(entry(1, "count", 5, nullptr, 0, out, sizeof out, &length), 0);
    EXPECT_EQ(length, 9u);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(entry(1, "nothing", 7, nullptr, 0, out, sizeof out, &length), -1);
    host().set_time_ms(1000032);
    wave.input_call();
    EXPECT_TRUE(contains(log_messages(logs[1]), "wave: at 1000032 ms"));

    for (sim::ModCopy* copy : mods) EXPECT_EQ(copy->unload(), 0);
    for (const char* name : {"mirel-durvik", "mirel-wave", "mirel-ticker"}) {
        SCOPED_TRACE(name);
        SlotView gone = slot_of(name);
        ASSERT_GE(gone.index, 0);
        EXPECT_EQ(gone.heartbeat, 0u);
        EXPECT_EQ(gone.entry, 0u);
        EXPECT_TRUE(exports_of(gone.index).empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Dll, BusMods,
                         ::testing::Values(LoadMethod::WindowsLoader, LoadMethod::HandMapped),
                         method_name);

} // namespace
} // namespace e2e
