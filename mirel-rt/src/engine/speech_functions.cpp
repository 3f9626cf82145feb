/*
 * Calls functions the game image exports by name and turns their answers into `Result` values. The
 * table row for an entry supplies its export name and failure text; `address` resolves the name
 * through the export cache, and `function_of` casts the address to the entry's signature. Each
 * call method tests that pointer before using it, then judges the answer: depending on the entry,
 * a zero return or a non-finite vector becomes an error.
 */
#include "engine/speech_functions.h"

#include "engine/game_exports.h"
#include "sys/fatal.h"

namespace mirel::engine {
namespace {

using E = SpeechEntry;

// Indexed directly by entry value, so the order must follow `SpeechEntry`; `missing()` reports in
// this order too.
constexpr SpeechRow rows[speech_entry_count] = {
    {E::camera, "mirel_speech_camera", "the game camera",
     "the game camera isn't available on this build"},
    {E::paused, "mirel_speech_paused", "the pause state",
     "the game's pause state isn't available on this build"},
    {E::cutscene, "mirel_speech_cutscene", "the cutscene state",
     "the game's cutscene state isn't available on this build"},
    {E::ui_size, "mirel_speech_ui_size", "the UI size",
     "the game's UI size isn't available on this build"},
    {E::show_subtitle, "mirel_speech_show_subtitle", "the subtitle display",
     "the game's subtitle display isn't available on this build"},
    {E::remove_subtitle, "mirel_speech_remove_subtitle", "the subtitle removal",
     "the game's subtitle removal isn't available on this build"},
    {E::ped_of_handle, "mirel_speech_ped_of_handle", "finding a ped by its handle",
     "the game's ped lookup by handle isn't available on this build"},
};

// Also catches a row left off the end, since it would be zero-filled: with six rows for seven
// entries, `rows[6].entry` is 0, not 6.
constexpr bool rows_in_entry_order() {
    for (usize i = 0; i < speech_entry_count; ++i)
        if (usize(rows[i].entry) != i) return false;
    return true;
}
static_assert(rows_in_entry_order());

bool finite3(const float* v) {
    return __builtin_isfinite(v[0]) && __builtin_isfinite(v[1]) && __builtin_isfinite(v[2]);
}

bool has_nul(Str text) {
    for (char c : text)
        if (c == '\0') return true;
    return false;
}

} // namespace

const SpeechRow& speech_row(SpeechEntry entry) {
    // An enum made by a cast can hold a value past the last entry, which would index outside the
    // table.
    MIREL_CHECK(usize(entry) < speech_entry_count, "speech function out of range");
    return rows[usize(entry)];
}

u64 SpeechFunctions::address(SpeechEntry entry) {
    return exports_.address(usize(entry), speech_row(entry).export_name);
}

Status SpeechFunctions::require(SpeechEntry entry) {
    if (has(entry)) return {};
    return Error::unsupported(speech_row(entry).missing);
}

// An address of 0 becomes a null function pointer, which is how the callers recognise a missing
// entry.
template <SpeechEntry entry>
static typename SpeechSignature<entry>::type function_of(SpeechFunctions& f) {
    return reinterpret_cast<typename SpeechSignature<entry>::type>(f.address(entry));
}

Result<CameraView> SpeechFunctions::camera() {
    auto read = function_of<E::camera>(*this);
    if (!read) return Error::unsupported(speech_row(E::camera).missing);
    CameraView view;
    if (!read(&view)) return Error::refused(speech_text::no_camera);
    if (!finite3(view.position) || !finite3(view.forward) || !finite3(view.right) ||
        !finite3(view.up))
        return Error::refused(speech_text::camera_not_finite);
    return view;
}

Result<bool> SpeechFunctions::paused() {
    auto read = function_of<E::paused>(*this);
    if (!read) return Error::unsupported(speech_row(E::paused).missing);
    return read() != 0;
}

Result<bool> SpeechFunctions::cutscene() {
    auto read = function_of<E::cutscene>(*this);
    if (!read) return Error::unsupported(speech_row(E::cutscene).missing);
    return read() != 0;
}

Result<UiSize> SpeechFunctions::ui_size() {
    auto read = function_of<E::ui_size>(*this);
    if (!read) return Error::unsupported(speech_row(E::ui_size).missing);
    UiSize size;
    if (!read(&size.width, &size.height)) return Error::refused(speech_text::no_ui_size);
    return size;
}

Result<u32> SpeechFunctions::show_subtitle(Str text, u32 duration_ms) {
    auto show = function_of<E::show_subtitle>(*this);
    if (!show) return Error::unsupported(speech_row(E::show_subtitle).missing);
    // The game reads a C string: a NUL inside would cut the line short without a word.
    if (has_nul(text)) return Error::invalid_argument(speech_text::subtitle_has_nul);
    // The copy supplies the terminating NUL and stays alive until the game's function has
    // returned.
    String owned(text);
    u32 id = show(owned.c_str(), duration_ms);
    // 0 is the refusal answer, so an id handed to the caller is nonzero; `remove_subtitle` turns 0
    // away for the same reason.
    if (id == 0) return Error::refused(speech_text::subtitle_refused);
    return id;
}

Status SpeechFunctions::remove_subtitle(u32 id) {
    auto remove = function_of<E::remove_subtitle>(*this);
    if (!remove) return Error::unsupported(speech_row(E::remove_subtitle).missing);
    // Tested after the lookup, so a build without the removal function answers `Unsupported` even
    // for id 0.
    if (id == 0) return Error::invalid_argument(speech_text::no_subtitle);
    remove(id);
    return {};
}

Result<PedPlace> SpeechFunctions::ped_of_handle(u64 handle) {
    auto find = function_of<E::ped_of_handle>(*this);
    if (!find) return Error::unsupported(speech_row(E::ped_of_handle).missing);
    PedPlace place;
    place.address = find(handle, place.position);
    // The address has to be tested first: when no ped is found the position may still hold its
    // initial zeros, which would pass the finite check.
    if (place.address == 0) return Error::not_found();
    if (!finite3(place.position)) return Error::refused(speech_text::position_not_finite);
    return place;
}

String SpeechFunctions::missing() {
    String out;
    for (const SpeechRow& row : rows) {
        if (has(row.entry)) continue;
        // The separator goes before every name but the first, so a single missing entry gives just
        // "the UI size".
        if (!out.empty()) out.append(", ");
        out.append(row.what);
    }
    return out;
}

} // namespace mirel::engine
