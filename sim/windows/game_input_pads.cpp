#include "windows/game_input_pads.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <initializer_list>
#include <mutex>
#include <thread>
#include <unordered_set>
#include <utility>

namespace sim::game_input {
namespace {

constexpr std::int32_t ok = 0;
constexpr std::int32_t failed = std::int32_t(0x80004005);            // E_FAIL
constexpr std::int32_t no_interface = std::int32_t(0x80004002);      // E_NOINTERFACE
constexpr std::int32_t reading_not_found = std::int32_t(0x838A0003); // no reading of that kind
constexpr std::uint32_t kind_gamepad = 0x00040000;

struct Guid {
    std::uint32_t data1;
    std::uint16_t data2, data3;
    std::uint8_t data4[8];
};
constexpr Guid unknown_id = {0, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
constexpr Guid game_input_id = {
    0x11BE2A7E, 0x4254, 0x445A, {0x9C, 0x09, 0xFF, 0xC4, 0x0F, 0x00, 0x69, 0x18}};

bool same(const Guid& a, const Guid& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

std::mutex g_lock;
Creating g_creating = Creating::works;
std::atomic<int> g_create_ms{0};
bool g_connected = false;
Gamepad g_pad = {};
std::atomic<std::int64_t> g_live_objects{0}, g_live_readings{0};
std::atomic<std::uint64_t> g_creates{0}, g_readings_asked{0}, g_wrong_calls{0};

using Method = void*;

// Both kinds of object: the method table first, then the reference count.
struct Object {
    const Method* methods;
    std::atomic<std::uint32_t> references;
    std::atomic<std::int64_t>* live;
    bool knows_interface;
    Gamepad pad;
};

// Every object not yet released to 0. A test may drop a copy of the module without its unload,
// and with it the reference that copy held: the object stays listed rather than lost.
std::unordered_set<Object*>& live_list() {
    static auto* list = new std::unordered_set<Object*>;
    return *list;
}

SIM_MSABI std::uint64_t wrong_slot(void*) {
    g_wrong_calls.fetch_add(1);
    return 0;
}

SIM_MSABI std::uint32_t add_ref(Object* self) {
    return self->references.fetch_add(1) + 1;
}

SIM_MSABI std::uint32_t release(Object* self) {
    std::uint32_t left = self->references.fetch_sub(1) - 1;
    if (left == 0) {
        self->live->fetch_sub(1);
        {
            std::lock_guard<std::mutex> hold(g_lock);
            live_list().erase(self);
        }
        delete self;
    }
    return left;
}

SIM_MSABI std::int32_t query_interface(Object* self, const Guid* id, void** out) {
    if (!out) return failed;
    *out = nullptr;
    if (!id || !(same(*id, unknown_id) || (self->knows_interface && same(*id, game_input_id))))
        return no_interface;
    add_ref(self);
    *out = self;
    return ok;
}

SIM_MSABI std::uint32_t input_kind(Object*) {
    return kind_gamepad;
}

SIM_MSABI bool gamepad_state(Object* self, Gamepad* state) {
    if (!state) return false;
    *state = self->pad;
    return true;
}

SIM_MSABI std::int32_t current_reading(Object* self, std::uint32_t kind, void* device,
                                       void** reading);

// A method table: IUnknown's three, the given slots, and every other slot a call that counts
// as wrong.
template <int Slots>
void fill_methods(Method (&table)[Slots], std::initializer_list<std::pair<int, Method>> slots) {
    for (Method& m : table) m = reinterpret_cast<Method>(&wrong_slot);
    table[0] = reinterpret_cast<Method>(&query_interface);
    table[1] = reinterpret_cast<Method>(&add_ref);
    table[2] = reinterpret_cast<Method>(&release);
    for (const auto& [slot, method] : slots) table[slot] = method;
}

// A reading's methods in slot order: IUnknown, the input kind at 3, the gamepad state at 22.
constexpr int reading_slots = 25;
const Method* reading_methods() {
    static Method table[reading_slots];
    static std::once_flag filled;
    std::call_once(filled, [] {
        fill_methods(table, {{3, reinterpret_cast<Method>(&input_kind)},
                             {22, reinterpret_cast<Method>(&gamepad_state)}});
    });
    return table;
}

// The object's: IUnknown, then the current reading at 4; the rest of its methods are not
// the gamepad's business.
constexpr int object_slots = 24;
const Method* object_methods() {
    static Method table[object_slots];
    static std::once_flag filled;
    std::call_once(filled, [] {
        fill_methods(table, {{4, reinterpret_cast<Method>(&current_reading)}});
    });
    return table;
}

// With g_lock held.
Object* make(const Method* methods, std::atomic<std::int64_t>& live, bool knows_interface,
             const Gamepad& pad) {
    live.fetch_add(1);
    Object* made = new Object{methods, {1}, &live, knows_interface, pad};
    live_list().insert(made);
    return made;
}

SIM_MSABI std::int32_t current_reading(Object*, std::uint32_t kind, void* device, void** reading) {
    g_readings_asked.fetch_add(1);
    if (!reading) return failed;
    *reading = nullptr;
    if (device) g_wrong_calls.fetch_add(1); // the module asks for any device
    std::lock_guard<std::mutex> hold(g_lock);
    if (!(kind & kind_gamepad) || !g_connected) return reading_not_found;
    *reading = make(reading_methods(), g_live_readings, false, g_pad);
    return ok;
}

} // namespace

void set_creating(Creating how) {
    std::lock_guard<std::mutex> hold(g_lock);
    g_creating = how;
}

void set_create_ms(int ms) {
    g_create_ms.store(ms);
}

void connect(const Gamepad& pad) {
    std::lock_guard<std::mutex> hold(g_lock);
    g_connected = true;
    g_pad = pad;
}

void disconnect() {
    std::lock_guard<std::mutex> hold(g_lock);
    g_connected = false;
    g_pad = {};
}

Counts counts() {
    return Counts{g_live_objects.load(), g_live_readings.load(), g_creates.load(),
                  g_readings_asked.load(), g_wrong_calls.load()};
}

void reset() {
    set_creating(Creating::works);
    set_create_ms(0);
    disconnect();
    g_creates.store(0);
    g_readings_asked.store(0);
    g_wrong_calls.store(0);
}

extern "C" SIM_MSABI std::int32_t sim_game_input_create(void** object) {
    g_creates.fetch_add(1);
    if (int ms = g_create_ms.load()) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    if (!object) return failed;
    *object = nullptr;
    std::lock_guard<std::mutex> hold(g_lock);
    if (g_creating == Creating::fails) return failed;
    *object = make(object_methods(), g_live_objects, g_creating == Creating::works, {});
    return ok;
}

} // namespace sim::game_input
