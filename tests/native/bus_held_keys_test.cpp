// The keys a fired hotkey holds, as this mod marks them in its held-keys record.
#include "bus/held_keys.h"
#include "module_fixture.h"

namespace mirel::testing {
namespace {

bool held(const bus::HeldKeys& record, int code) {
    return (record.keys[code / 64] >> (code % 64)) & 1;
}

TEST(BusHeldKeysTest, AHotkeyHoldsItsKeyAndItsModifiersWholeGroups) {
    use_host_services();
    Hotkey ctrl_f5{true, false, false, keys::find_key("F5").value()};
    bus::HeldKeys record = {};
    bus::hold_hotkey_keys(record, ctrl_f5, 1234);
    EXPECT_EQ(record.added_at, 1234u);
    for (int code : {0x74, 0x11, 0xA2, 0xA3}) EXPECT_TRUE(held(record, code)) << code;
    EXPECT_FALSE(held(record, 0x10));

    // F5 let go, the right Ctrl still down: the whole Ctrl group stays.
    u8 snapshot[256] = {};
    snapshot[0xA3] = 0x80;
    bus::release_keys_up(record, snapshot);
    EXPECT_FALSE(held(record, 0x74));
    for (int code : {0x11, 0xA2, 0xA3}) EXPECT_TRUE(held(record, code)) << code;
    snapshot[0xA3] = 0;
    bus::release_keys_up(record, snapshot);
    EXPECT_EQ(record.keys[0] | record.keys[1] | record.keys[2] | record.keys[3], 0u);
}

} // namespace
} // namespace mirel::testing
