/*
 * Plays the game's side of the calls a mod makes: script functions that receive a call context,
 * and plain functions that receive ordinary arguments. A script function builds a Call, which
 * counts the call by name and checks its format, then reads its slots and acts on the current
 * model. A breach of the format is noted as a protocol error on the model and the call mostly goes
 * on, so a test can see both the misuse and its effect. natives() and fixed_functions() publish
 * the functions by hash and by relative address. set_current_model has to come first: with no
 * model set, a call changes nothing.
 */
#include "game/natives.h"

#include "game/exported_calls.h"

#include <algorithm>
#include <cstring>

namespace sim::game {
namespace {

// Handlers are free functions with signatures the caller dictates, so this pointer is how they
// reach any state. It is not owned here, and null is a valid value that each handler tests before
// acting.
GameModel* g_model = nullptr;

// The game's call context: argument slots, a 64-byte result area, count, wants result.
struct Context {
    std::uint64_t* args;
    std::uint64_t* result;
    std::uint32_t count;
    std::uint32_t wants_result;
};
// Two 8-byte pointers and two 4-byte counters make 24 bytes. The context comes in as a bare void
// pointer, so a changed field would shift what is read without any compile error but this one.
static_assert(sizeof(Context) == 24);

// One call of a script function: checks the call format the way a strict game would
// notice it, and reads the slots.
class Call {
  public:
    // `slots` and `returns` state what this function expects. With no model the constructor leaves
    // before it touches the context, and methods such as silent(), entity() and complain() use
    // model_ untested, so a handler must check model() right after building the Call.
    Call(void* context, const char* name, std::uint32_t slots, bool returns)
        : ctx_(static_cast<Context*>(context)), name_(name), model_(g_model) {
        if (!model_) return;
        model_->count_call(name);
        // A wrong count is noted but does not stop the handler. raw() then reads a slot beyond the
        // count as 0, so a short call cannot make it read past the given arguments.
        if (ctx_->count != slots)
            complain("takes " + std::to_string(slots) + " slots, got " +
                     std::to_string(ctx_->count));
        if (ctx_->wants_result != (returns ? 1u : 0u))
            complain("wants-result flag " + std::to_string(ctx_->wants_result));
        // Handlers that find nothing write nothing, so zero is what the caller reads as their
        // answer; leftovers in the area would pass for a result. One nonzero word among the eight
        // is enough for one report.
        for (int i = 0; i < 8; ++i)
            if (ctx_->result[i] != 0) {
                complain("result area not zeroed");
                break;
            }
    }

    GameModel* model() const { return model_; }
    // A test can mute a function by name. The handler still runs and keeps its side effects, but
    // result_u32 drops the answer and the caller finds the zeros it put there.
    bool silent() const {
        auto it = model_->silent.find(name_);
        return it != model_->silent.end() && it->second;
    }
    bool has(std::uint32_t i) const { return i < ctx_->count; }
    std::uint64_t raw(std::uint32_t i) const { return has(i) ? ctx_->args[i] : 0; }
    // 32-bit values are zero-extended: anything in the high half is a format error.
    std::uint32_t u32(std::uint32_t i) {
        // The value is cut to its low half even after a report. A signed -1 has to arrive as
        // 0x00000000FFFFFFFF; with all 64 bits set it still reads as -1 through i32, but counts as
        // a format error.
        std::uint64_t v = raw(i);
        if (v >> 32) complain("slot " + std::to_string(i) + " has high bits set");
        return std::uint32_t(v);
    }
    std::int32_t i32(std::uint32_t i) { return std::int32_t(u32(i)); }
    float f32(std::uint32_t i) {
        // Floats travel as their bit pattern in the low half of a slot, so they pass the same
        // high-bits check, and memcpy reinterprets them without a numeric conversion.
        std::uint32_t bits = u32(i);
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }
    template <typename T>
    T* ptr(std::uint32_t i) const {
        return reinterpret_cast<T*>(raw(i));
    }
    // A handle fills two slots, which is why handlers that take an entity in slot 0 find their
    // next argument in slot 2.
    ScriptHandle handle(std::uint32_t i) const { return ScriptHandle{{raw(i), raw(i + 1)}}; }
    Entity* entity(std::uint32_t i) const { return model_->entity_by_handle(handle(i)); }

    // Only the first result word is written, and as a 64-bit store, so its high half is zero.
    void result_u32(std::uint32_t v) {
        if (!silent()) ctx_->result[0] = v;
    }
    // The bit pattern is stored, not the rounded number: 1.0f leaves 0x3F800000 in the result
    // word.
    void result_float(float f) {
        std::uint32_t bits;
        std::memcpy(&bits, &f, 4);
        result_u32(bits);
    }

  private:
    void complain(const std::string& what) {
        model_->protocol_error(std::string(name_) + ": " + what);
    }
    Context* ctx_;
    const char* name_;
    GameModel* model_;
};

bool valid_attribute(std::int32_t i) {
    return i >= 0 && i < attribute_count;
}

// Natives found by hash.

SIM_MSABI void attribute_rank_get(void* context) {
    // An unknown entity or an index out of range leaves the result at zero, which the caller
    // cannot tell from a rank of 0.
    Call c(context, "attribute_rank_get", 3, true);
    if (!c.model()) return;
    Entity* e = c.entity(0);
    std::int32_t i = c.i32(2);
    if (e && valid_attribute(i)) c.result_u32(std::uint32_t(e->rank[i]));
}

SIM_MSABI void attribute_set(void* context) {
    Call c(context, "attribute_set", 4, false);
    if (!c.model()) return;
    Entity* e = c.entity(0);
    // Both slots are read before the entity is tested, so their format is checked even when the
    // call has no effect. The same order is kept in the handlers below that take an index.
    std::int32_t i = c.i32(2), v = c.i32(3);
    // A refused write is silent: the caller gets no answer and sees it only by reading the rank
    // back.
    if (e && valid_attribute(i) && !c.model()->refuse_attribute_writes) e->rank[i] = v;
}

SIM_MSABI void player_index(void* context) {
    Call c(context, "player_index", 0, true);
    if (c.model()) c.result_u32(c.model()->player_index);
}

SIM_MSABI void player_character(void* context) {
    Call c(context, "player_character", 1, true);
    if (!c.model()) return;
    auto& map = c.model()->character_of_player;
    // A player without an entry leaves the answer 0, so 0 stands for no character here.
    auto it = map.find(c.u32(0));
    if (it != map.end()) c.result_u32(it->second);
}

SIM_MSABI void character_record(void* context) {
    Call c(context, "character_record", 1, true);
    if (!c.model()) return;
    auto& map = c.model()->record_of_character;
    auto it = map.find(c.u32(0));
    if (it != map.end()) c.result_u32(it->second);
}

SIM_MSABI void character_points_get(void* context) {
    Call c(context, "character_points_get", 2, true);
    if (!c.model()) return;
    std::uint32_t record = c.u32(0);
    std::int32_t i = c.i32(1);
    auto& points = c.model()->points;
    auto it = points.find(record);
    if (it != points.end() && valid_attribute(i)) c.result_u32(std::uint32_t(it->second[i]));
}

// Stores points under the character's record, not under an entity. When the model lets points
// drive ranks, the value is also copied at once to the rank of each entity that carries this
// record, so attribute_rank_get sees it.
SIM_MSABI void character_points_set(void* context) {
    Call c(context, "character_points_set", 3, false);
    GameModel* m = c.model();
    if (!m) return;
    std::uint32_t record = c.u32(0);
    std::int32_t i = c.i32(1), v = c.i32(2);
    // Record 0 is what character_record answers for a character it does not know, so points are
    // never filed under it.
    if (record == 0 || !valid_attribute(i) || m->refuse_attribute_writes) return;
    // The subscript creates the record's entry on its first write, whereas character_points_get
    // only looks the entry up and adds none.
    m->points[record][i] = v;
    if (!m->points_drive_rank) return;
    for (Entity* e : m->entities())
        if (e->character_record == record) e->rank[i] = v;
}

SIM_MSABI void ability_fill(void* context) {
    Call c(context, "ability_fill", 6, false);
    if (!c.model()) return;
    Entity* e = c.entity(0);
    std::int32_t index = c.i32(2);
    float amount = c.f32(3);
    // These two values are unused; reading them runs the high-bits check on their slots.
    c.i32(4);
    c.i32(5);
    // An entity has two meters, 0 and 1, and the other ability functions keep to the same range.
    if (!e || index < 0 || index > 1) return;
    // The amount is a percentage and the meter holds a fraction: 50 becomes 0.5, while 150 gives
    // 1.5 and is clamped to 1. ability_meter returns this fraction, not the percentage.
    e->meters[index].fill = std::clamp(amount / 100.0f, 0.0f, 1.0f);
    // Counts accepted fills even when the level stays the same, so a test can tell a repeated fill
    // from none.
    ++e->meters[index].fills;
}

SIM_MSABI void ability_level(void* context) {
    Call c(context, "ability_level", 4, false);
    if (!c.model()) return;
    Entity* e = c.entity(0);
    std::int32_t index = c.i32(2), level = c.i32(3);
    if (e && index >= 0 && index <= 1) e->meters[index].level = level;
}

SIM_MSABI void ability_unlock(void* context) {
    Call c(context, "ability_unlock", 4, false);
    if (!c.model()) return;
    Entity* e = c.entity(0);
    std::int32_t index = c.i32(2);
    // Read only for its format check; the unlock does not depend on the value.
    c.i32(3);
    if (e && index >= 0 && index <= 1) e->meters[index].unlocked = true;
}

SIM_MSABI void ability_meter(void* context) {
    Call c(context, "ability_meter", 3, true);
    if (!c.model()) return;
    Entity* e = c.entity(0);
    std::int32_t index = c.i32(2);
    if (e && index >= 0 && index <= 1) c.result_float(e->meters[index].fill);
}

SIM_MSABI void ability_active(void* context) {
    Call c(context, "ability_active", 3, true);
    if (!c.model()) return;
    Entity* e = c.entity(0);
    std::int32_t index = c.i32(2);
    if (e && index >= 0 && index <= 1) c.result_u32(e->meters[index].active ? 1 : 0);
}

SIM_MSABI void stamina_set(void* context) {
    Call c(context, "stamina_set", 3, false);
    if (!c.model()) return;
    // The value is stored as given, with no clamping, and stamina_get hands back the same bits.
    if (Entity* e = c.entity(0)) e->stamina = c.f32(2);
}

SIM_MSABI void stamina_get(void* context) {
    Call c(context, "stamina_get", 2, true);
    if (!c.model()) return;
    if (Entity* e = c.entity(0)) c.result_float(e->stamina);
}

SIM_MSABI void stamina_drain_set(void* context) {
    Call c(context, "stamina_drain_set", 3, false);
    if (!c.model()) return;
    if (Entity* e = c.entity(0)) e->stamina_drain = c.f32(2);
}

SIM_MSABI void stamina_recharge_set(void* context) {
    Call c(context, "stamina_recharge_set", 3, false);
    if (!c.model()) return;
    if (Entity* e = c.entity(0)) e->stamina_recharge = c.f32(2);
}

SIM_MSABI void lung_capacity_set(void* context) {
    Call c(context, "lung_capacity_set", 3, false);
    if (!c.model()) return;
    if (Entity* e = c.entity(0)) e->lung_capacity = c.f32(2);
}

// Does not build a Call, so a decoy adds no count, reports no format error and works without a
// model.
SIM_MSABI void no_op(void*) {}

// Script functions at fixed addresses.

// The mod hands over a 16-byte record: the key's three words, then 0xFFFFFFFF.
StatKey key_at(const void* key) {
    StatKey k;
    std::memcpy(&k, key, 12);
    std::uint32_t closing = 0;
    std::memcpy(&closing, static_cast<const unsigned char*>(key) + 12, 4);
    if (closing != 0xFFFFFFFF && g_model)
        g_model->protocol_error("stat key record: fourth word " + std::to_string(closing));
    return k;
}

SIM_MSABI void stat_exists(void* context) {
    Call c(context, "stat_exists", 1, true);
    if (!c.model()) return;
    const void* key = c.ptr<const void>(0);
    // A null key answers 0 like an unknown stat, and the test for null comes first because key_at
    // would read through it.
    c.result_u32(key && c.model()->stat(key_at(key)) ? 1 : 0);
}

// Shared body of the integer and float readers. The value goes to the caller's buffer in slot 1,
// while the result word says whether that happened. A stat of the other kind counts as a failure,
// so the bits of a float are never handed out as an integer.
template <StatKind kind>
void stat_read(void* context, const char* name) {
    Call c(context, name, 2, true);
    if (!c.model()) return;
    const void* key = c.ptr<const void>(0);
    void* out = c.ptr<void>(1);
    Stat* s = key ? c.model()->stat(key_at(key)) : nullptr;
    // On failure the output buffer is left untouched, so a caller that ignores the 0 reads its own
    // old contents.
    if (!s || s->kind != kind || s->unreadable || !out) {
        c.result_u32(0);
        return;
    }
    if constexpr (kind == StatKind::integer)
        std::memcpy(out, &s->int_value, 4);
    else
        std::memcpy(out, &s->float_value, 4);
    // If this function is muted the value has already been written, yet the caller sees 0 and has
    // to treat the read as failed.
    c.result_u32(1);
}

SIM_MSABI void stat_read_int(void* context) {
    stat_read<StatKind::integer>(context, "stat_read_int");
}
SIM_MSABI void stat_read_float(void* context) {
    stat_read<StatKind::floating>(context, "stat_read_float");
}

SIM_MSABI void max_health(void* context) {
    Call c(context, "max_health", 2, true);
    if (!c.model()) return;
    if (Entity* e = c.entity(0)) c.result_u32(e->max_health);
}

SIM_MSABI void set_health(void* context) {
    Call c(context, "set_health", 7, false);
    if (!c.model()) return;
    Entity* e = c.entity(0);
    std::int32_t health = c.i32(2);
    // raw() compares all 64 bits, so junk in a high half is reported too. The health is set
    // regardless of what these four slots hold.
    for (std::uint32_t i = 3; i < 7; ++i)
        if (c.raw(i) != 0)
            c.model()->protocol_error("set_health: slot " + std::to_string(i) + " is not zero");
    if (e) e->health = health;
}

SIM_MSABI void set_shooting_ability(void* context) {
    Call c(context, "set_shooting_ability", 3, false);
    if (!c.model()) return;
    Entity* e = c.entity(0);
    std::int32_t level = c.i32(2);
    if (e) e->shooting = level;
}

// (0, control identifier, 1) for a menu's hold; (0, control identifier, 0) for a prompt's.
SIM_MSABI void disable_control(void* context) {
    Call c(context, "disable_control", 3, false);
    if (!c.model()) return;
    if (c.raw(0) != 0) c.model()->protocol_error("disable_control: player slot not 0");
    std::uint32_t id = c.u32(1);
    // Compared as raw 64-bit values so that a 1 with junk above it lands in the error branch
    // instead of passing for a valid 1. Each accepted call is appended, so a control disabled
    // twice is listed twice.
    if (c.raw(2) == 1)
        c.model()->disabled_controls.push_back(id);
    else if (c.raw(2) == 0)
        c.model()->prompt_held_controls.push_back(id);
    else
        c.model()->protocol_error("disable_control: third slot neither 0 nor 1");
}

// Plain functions at fixed addresses.

bool all_zero(const void* p, std::size_t n) {
    const unsigned char* b = static_cast<const unsigned char*>(p);
    return std::all_of(b, b + n, [](unsigned char x) { return x == 0; });
}

// Turns an entity's address into its two-word handle. `out` must have room for 16 bytes and be
// zeroed by the caller, since an unknown address or an entity without a handle leaves it as it was
// and zeros are then the only sign of failure.
SIM_MSABI void script_handle_of(std::uint64_t address, std::uint64_t* out, std::int32_t mode) {
    GameModel* m = g_model;
    if (!m) return;
    m->count_call("script_handle");
    if (mode != 2) m->protocol_error("script_handle: mode " + std::to_string(mode));
    if (!all_zero(out, 16)) m->protocol_error("script_handle: output not zeroed");
    Entity* e = m->entity_at(address);
    if (!e || !e->has_handle) return;
    out[0] = e->handle.words[0];
    out[1] = e->handle.words[1];
}

SIM_MSABI void stat_reference(const void* key, std::uint32_t* out) {
    GameModel* m = g_model;
    if (!m) return;
    m->count_call("stat_reference");
    if (!all_zero(out, 12)) m->protocol_error("stat_reference: output not zeroed");
    // A first word of 0 means there is no reference for this key; nothing is copied then, and the
    // caller's zeroed buffer stays zero.
    auto reference = m->stat_reference(key_at(key));
    if (reference[0]) std::memcpy(out, reference.data(), 12);
}

// Only the low byte is the answer; the rest of the register is whatever the game left.
SIM_MSABI std::uint64_t stat_write_int(const std::uint32_t* reference, std::int32_t value) {
    // The low byte is 0, so this value means refused although the register as a whole is not zero.
    // A caller that tests more than the low byte would take a refusal for success; an accepted
    // write returns 0x5EEDF00D01.
    constexpr std::uint64_t junk = 0x5EEDF00D00ull;
    GameModel* m = g_model;
    if (!m) return junk;
    m->count_call("stat_write_int");
    Stat* s = m->stat_by_reference(reference);
    // A refused write leaves both the value and the write count alone, so `writes` counts accepted
    // writes only.
    if (!s || s->kind != StatKind::integer || s->refuse_writes) return junk;
    s->int_value = value;
    ++s->writes;
    return junk | 1;
}

// Unlike the integer writer it returns nothing, so a caller learns of a refused write only by
// reading the stat again.
SIM_MSABI void stat_write_float(const std::uint32_t* reference, float value, std::int32_t one) {
    GameModel* m = g_model;
    if (!m) return;
    m->count_call("stat_write_float");
    if (one != 1) m->protocol_error("stat_write_float: third argument " + std::to_string(one));
    Stat* s = m->stat_by_reference(reference);
    if (!s || s->kind != StatKind::floating || s->refuse_writes) return;
    s->float_value = value;
    ++s->writes;
}

SIM_MSABI void set_ped_flag(std::uint64_t ped, std::uint32_t flag, std::uint32_t on) {
    GameModel* m = g_model;
    if (!m) return;
    m->count_call("set_ped_flag");
    if (on > 1) m->protocol_error("set_ped_flag: on/off " + std::to_string(on));
    // Any nonzero value switches the flag on, even one just reported as out of range. An address
    // that belongs to no entity is ignored.
    if (Entity* e = m->entity_at(ped)) e->flags[flag] = on != 0;
}

// Reached after the game's own first instructions, which load the player global into rcx
// and move the player index to edx.
SIM_MSABI std::uint64_t player_controls(std::uint64_t /*player_global*/, std::uint32_t index) {
    GameModel* m = g_model;
    if (!m) return 0;
    m->count_call("player_controls");
    if (index != 0) m->protocol_error("player_controls: player " + std::to_string(index));
    return m->player_controls;
}

SIM_MSABI void controls_disable_all_for(std::uint64_t controls, std::int32_t frames,
                                        std::uint32_t value) {
    GameModel* m = g_model;
    if (!m) return;
    m->count_call("controls_disable_all_for");
    // The call is only recorded with its arguments; no control changes state here.
    m->disable_all_calls.push_back({controls, frames, value});
}

// Whether `text` is well-formed UTF-8 (shortest forms, no surrogates, at most U+10FFFF).
bool valid_utf8(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        std::size_t n = 4; // continuation bytes that follow; 4: not a lead byte
        if (c < 0x80)
            n = 0;
        else if ((c & 0xE0) == 0xC0)
            n = 1;
        else if ((c & 0xF0) == 0xE0)
            n = 2;
        else if ((c & 0xF8) == 0xF0)
            n = 3;
        // Rejects a stray continuation byte or an invalid lead, and a sequence cut off by the end
        // of the text, before the loop below indexes the bytes that follow.
        if (n == 4 || i + n >= text.size()) return false;
        // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for 1, 2 or 3 bytes
        // to follow. For C3 A9 that gives 3, and the next byte makes it 3 * 64 + 0x29 = 0xE9.
        std::uint32_t scalar = n == 0 ? c : c & (0x3F >> n);
        for (std::size_t k = 1; k <= n; ++k) {
            unsigned char d = static_cast<unsigned char>(text[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            scalar = (scalar << 6) | (d & 0x3F);
        }
        // Smallest scalar that needs each length. C0 80 decodes to 0, which is below 0x80, so this
        // overlong form is refused.
        static const std::uint32_t lowest[4] = {0, 0x80, 0x800, 0x10000};
        if (scalar < lowest[n] || scalar > 0x10FFFF || (scalar >= 0xD800 && scalar <= 0xDFFF))
            return false;
        i += n + 1;
    }
    return true;
}

// The display keeps the first 250 bytes of what it is given and shows them as UTF-8.
SIM_MSABI void show_notification(std::uint64_t ui, const char* text) {
    GameModel* m = g_model;
    if (!m) return;
    m->count_call("show_notification");
    if (ui == 0 || ui != m->ui_object) m->protocol_error("show_notification: not the UI object");
    if (!text) {
        m->protocol_error("show_notification: no text");
        return;
    }
    // Copying ends at the terminator or once 4097 bytes are held, which bounds the copy for a very
    // long text.
    std::string shown;
    while (text[shown.size()] != '\0' && shown.size() <= 4096) shown.push_back(text[shown.size()]);
    if (shown.size() > 250)
        m->protocol_error("show_notification: " + std::to_string(shown.size()) + " bytes");
    if (!valid_utf8(shown)) m->protocol_error("show_notification: not UTF-8: " + shown);
    // The text is recorded as passed, not cut to 250 bytes, so a test sees what the caller sent
    // even after a report.
    m->notifications.push_back(shown);
}

// The box is emptied with the argument 4 before every show; any other value is not one the
// module has a reason to pass.
SIM_MSABI void help_text_clear(std::uint64_t ui, std::uint32_t kind) {
    GameModel* m = g_model;
    if (!m) return;
    m->count_call("help_text_clear");
    if (ui == 0 || ui != m->ui_object) m->protocol_error("help_text_clear: not the UI object");
    if (kind != 4) m->protocol_error("help_text_clear: kind " + std::to_string(kind));
    // Emptying the box here is what lets the next help_text_show pass its check; clearing an empty
    // box is no error.
    m->help_text.reset();
    m->help_text_calls.push_back({false, {}, 0});
}

// The box takes one line of at most 250 bytes of UTF-8 for `duration`; showing over a text
// that was not cleared first would be a second text the game might stack.
SIM_MSABI void help_text_show(std::uint64_t ui, float duration, const char* text) {
    GameModel* m = g_model;
    if (!m) return;
    m->count_call("help_text_show");
    if (ui == 0 || ui != m->ui_object) m->protocol_error("help_text_show: not the UI object");
    if (!text) {
        m->protocol_error("help_text_show: no text");
        return;
    }
    // Written as a negated comparison so that a NaN duration, for which `duration > 0` is false,
    // is reported as well.
    if (!(duration > 0) || duration > 1e6f)
        m->protocol_error("help_text_show: duration " + std::to_string(duration));
    std::string shown;
    while (text[shown.size()] != '\0' && shown.size() <= 4096) shown.push_back(text[shown.size()]);
    if (shown.size() > 250)
        m->protocol_error("help_text_show: " + std::to_string(shown.size()) + " bytes");
    if (!valid_utf8(shown)) m->protocol_error("help_text_show: not UTF-8: " + shown);
    // Must come before the assignment below, which fills the box. Two shows in a row are reported
    // once, at the second, and its text replaces the first.
    if (m->help_text) m->protocol_error("help_text_show: the box was not cleared first");
    m->help_text = shown;
    m->help_text_calls.push_back({true, shown, duration});
}

} // namespace

// The list is built on first use and lives until the program ends, so the reference stays valid. A
// new row needs native_count raised with it: a count larger than the rows would leave entries with
// a null handler.
const std::array<NativeInfo, native_count>& natives() {
    static const std::array<NativeInfo, native_count> list = {{
        {0xD6FBF21F5B371DC1, "attribute_rank_get", &attribute_rank_get},
        {0xA2B82B1AA25ED1FD, "attribute_set", &attribute_set},
        {0x26A8372BB81C7A4F, "player_index", &player_index},
        {0x6BB683FC651CCE47, "player_character", &player_character},
        {0x0CDE8ACB5D22736D, "character_record", &character_record},
        {0x5BEA2E0B99571F5A, "character_points_get", &character_points_get},
        {0xC9441974E6FA0BD7, "character_points_set", &character_points_set},
        {0x8C63A2329E25363C, "ability_fill", &ability_fill},
        {0xFBAEC2554BC03245, "ability_level", &ability_level},
        {0x10FE878A519C8447, "ability_unlock", &ability_unlock},
        {0xCB46515410D66217, "ability_meter", &ability_meter},
        {0x82569A0F4E9DDC34, "ability_active", &ability_active},
        {0x76405DE098A97F2F, "stamina_set", &stamina_set},
        {0x49EC11AA34BD501D, "stamina_get", &stamina_get},
        {0x7A276DB410A5C2DD, "stamina_drain_set", &stamina_drain_set},
        {0xC5754B5BCBA36066, "stamina_recharge_set", &stamina_recharge_set},
        {0xD7261ADD945BD73A, "lung_capacity_set", &lung_capacity_set},
    }};
    return list;
}

Dispatcher no_op_dispatcher() {
    return &no_op;
}

// Two entries carry byte lists. The second list must give back exactly the stack space and
// registers the first one took, or the target would be entered with a shifted stack. As in
// natives(), the array size has to match the number of rows.
const std::array<FixedFunction, fixed_function_count>& fixed_functions() {
    static const std::array<FixedFunction, fixed_function_count> list = {{
        {0x04463F40, "stat_exists", address_of(&stat_exists)},
        {0x04463DE0, "stat_read_int", address_of(&stat_read_int)},
        {0x04463D80, "stat_read_float", address_of(&stat_read_float)},
        {0x04BCD2C0, "max_health", address_of(&max_health)},
        {0x03C13BE0, "set_health", address_of(&set_health)},
        {0x04BD78E0, "set_shooting_ability", address_of(&set_shooting_ability)},
        {0x002A6520, "script_handle", address_of(&script_handle_of)},
        {0x00CA35D0, "stat_reference", address_of(&stat_reference)},
        {0x0447C640, "stat_write_int", address_of(&stat_write_int)},
        {0x0332F9D0, "stat_write_float", address_of(&stat_write_float)},
        {0x01267370, "set_ped_flag", address_of(&set_ped_flag)},
        {0x0225CA60, "show_notification", address_of(&show_notification)},
        {0x0225D2C0, "help_text_clear", address_of(&help_text_clear)},
        {0x0225CAA0, "help_text_show", address_of(&help_text_show)},
        {0x04BC94F0, "disable_control", address_of(&disable_control)},
        // sub rsp, 28h; mov edx, ecx; mov rcx, [player global]
        {0x00A335F0,
         "player_controls",
         address_of(&player_controls),
         {0x48, 0x83, 0xEC, 0x28, 0x89, 0xCA, 0x48, 0x8B, 0x0D, 0x3B, 0x38, 0x12, 0x0A},
         {0x48, 0x83, 0xC4, 0x28}},
        // push rsi; push rdi; push rbx; sub rsp, 20h; cmp dword [rcx+381Ch], 0
        {0x02233910,
         "controls_disable_all_for",
         address_of(&controls_disable_all_for),
         {0x56, 0x57, 0x53, 0x48, 0x83, 0xEC, 0x20, 0x83, 0xB9, 0x1C, 0x38, 0x00, 0x00, 0x00},
         {0x48, 0x83, 0xC4, 0x20, 0x5B, 0x5F, 0x5E}},
    }};
    return list;
}

// Only the pointer is kept, so the model must outlive its time as the current one. Pass null
// before destroying it; later calls then return early.
void set_current_model(GameModel* model) {
    g_model = model;
}
GameModel* current_model() {
    return g_model;
}

} // namespace sim::game
