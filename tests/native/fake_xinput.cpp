#include "fake_xinput.h"

#include "windows/xinput_state.h"

#include <atomic>
#include <mutex>

namespace mirel::testing {
namespace {

using sim::xinput::Gamepad;
using sim::xinput::not_connected;
using sim::xinput::State;

std::mutex g_lock;
bool g_connected[4];
FakePad g_pads[4];
std::atomic<std::uint64_t> g_calls{0};

__attribute__((ms_abi)) std::uint32_t fake_xinput_get_state(std::uint32_t user, State* state) {
    g_calls.fetch_add(1, std::memory_order_relaxed);
    std::lock_guard<std::mutex> hold(g_lock);
    if (user >= 4 || !g_connected[user]) return not_connected;
    const FakePad& pad = g_pads[user];
    *state = State{1, Gamepad{pad.buttons, pad.left_trigger, pad.right_trigger, pad.thumb_x,
                              pad.thumb_y, 0, 0}};
    return 0;
}

} // namespace

FakeXInput::FakeXInput() {
    image_ = std::make_unique<FakeImage>(std::vector<FakeImage::Export>{{"XInputGetState", ""}});
    image_->set_jump("XInputGetState", reinterpret_cast<void*>(&fake_xinput_get_state));
    for (std::uint32_t user = 0; user < 4; ++user) disconnect(user);
    reset_counts();
}

FakeXInput::~FakeXInput() {
    for (std::uint32_t user = 0; user < 4; ++user) disconnect(user);
}

void FakeXInput::connect(std::uint32_t user, const FakePad& pad) {
    std::lock_guard<std::mutex> hold(g_lock);
    g_connected[user] = true;
    g_pads[user] = pad;
}

void FakeXInput::disconnect(std::uint32_t user) {
    std::lock_guard<std::mutex> hold(g_lock);
    g_connected[user] = false;
    g_pads[user] = {};
}

std::uint64_t FakeXInput::calls() const {
    return g_calls.load();
}

void FakeXInput::reset_counts() {
    g_calls.store(0);
}

} // namespace mirel::testing
