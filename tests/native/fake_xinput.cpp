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
std::uint32_t g_error[4]; // 0: connected or not as g_connected says
FakePad g_pads[4];
std::atomic<std::uint64_t> g_calls{0};
std::atomic<std::uint64_t> g_user_calls[4];

__attribute__((ms_abi)) std::uint32_t fake_xinput_get_state(std::uint32_t user, State* state) {
    g_calls.fetch_add(1, std::memory_order_relaxed);
    std::lock_guard<std::mutex> hold(g_lock);
    if (user >= 4) return not_connected;
    g_user_calls[user].fetch_add(1, std::memory_order_relaxed);
    if (g_error[user]) return g_error[user];
    if (!g_connected[user]) return not_connected;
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
    g_error[user] = 0;
    g_pads[user] = pad;
}

void FakeXInput::disconnect(std::uint32_t user) {
    std::lock_guard<std::mutex> hold(g_lock);
    g_connected[user] = false;
    g_error[user] = 0;
    g_pads[user] = {};
}

void FakeXInput::fail(std::uint32_t user, std::uint32_t error) {
    std::lock_guard<std::mutex> hold(g_lock);
    g_error[user] = error;
}

std::uint64_t FakeXInput::calls() const {
    return g_calls.load();
}

std::uint64_t FakeXInput::calls(std::uint32_t user) const {
    return g_user_calls[user].load();
}

void FakeXInput::reset_counts() {
    g_calls.store(0);
    for (auto& calls : g_user_calls) calls.store(0);
}

} // namespace mirel::testing
