/*
 * Turns an `Error` into words, all drawn from one table indexed by its kind. `text` gives the
 * English sentence for people, with the payload put in place of `{what}`; `diagnostic` gives the
 * kind's name with the payload quoted and escaped. The static lookups hand out the table's own
 * strings.
 */
#include "sys/error.h"

#include "sys/format.h"

namespace mirel {
namespace {

struct KindInfo {
    Str name;
    Str english;
    Str key;
};

// Rows are found by position, so they must stand in the order of `ErrorKind`. A missing last row
// would still compile and leave empty strings.
constexpr KindInfo kinds[error_kind_count] = {
    {"NotInGame", "not in game (no player yet)", "error.not_in_game"},
    {"EntityGone", "the entity no longer exists", "error.entity_gone"},
    {"UnknownModel", "the game has no such model", "error.unknown_model"},
    {"WrongModelKind", "wrong kind of model", "error.wrong_model_kind"},
    {"ModelStreaming", "the model is still streaming in", "error.model_streaming"},
    {"ModelNotLoaded", "the model did not stream in in time", "error.model_not_loaded"},
    {"UnknownWeapon", "the game has no such weapon", "error.unknown_weapon"},
    {"NoInventory", "the ped has no inventory", "error.no_inventory"},
    {"NotFound", "nothing found", "error.not_found"},
    {"InvalidArgument", "invalid argument: {what}", "error.invalid_argument"},
    {"Refused", "the game refused: {what}", "error.refused"},
    {"Unsupported", "not supported in this build yet: {what}", "error.unsupported"},
    {"Io", "file error: {what}", "error.io"},
    {"NoSuchExport", "no such mod or export (or the mod isn't running)", "error.no_such_export"},
    {"Busy", "the other mod is busy; try again", "error.busy"},
    {"Failed", "failed: {what}", "error.failed"},
    {"NotReady", "not ready yet", "error.not_ready"},
};

const KindInfo& info(ErrorKind kind) {
    // No range check: `kind` must be one of the enumerators.
    return kinds[static_cast<usize>(kind)];
}

} // namespace

Str Error::english_template(ErrorKind kind) {
    return info(kind).english;
}
Str Error::kind_name(ErrorKind kind) {
    return info(kind).name;
}
Str Error::translation_key(ErrorKind kind) {
    return info(kind).key;
}

// The payload is inserted as plain text and not scanned again, so braces inside it stay. A
// template without the placeholder is appended whole.
void Error::append_text(String& out) const {
    Str tmpl = english_template(kind_);
    usize at = tmpl.find(Str("{what}"));
    if (at == Str::npos) {
        out.append(tmpl);
        return;
    }
    out.append(tmpl.first(at));
    out.append(what_);
    // 6 is the length of "{what}".
    out.append(tmpl.drop(at + 6));
}

String Error::text() const {
    String out;
    append_text(out);
    return out;
}

String Error::diagnostic() const {
    String out(kind_name(kind_));
    // A kind without payload is its bare name, with no empty parentheses.
    if (!has_payload(kind_)) return out;
    out.append("(\"");
    for (char c : what_) {
        switch (c) {
        case '"':
            out.append("\\\"");
            break;
        case '\\':
            out.append("\\\\");
            break;
        case '\n':
            out.append("\\n");
            break;
        case '\r':
            out.append("\\r");
            break;
        case '\t':
            out.append("\\t");
            break;
        case '\0':
            out.append("\\0");
            break;
        default:
            if (u8(c) < 0x20 || u8(c) == 0x7F)
                format_into(out, "\\u{{{:x}}}", u8(c));
            else
                out.push(c);
        }
    }
    out.append("\")");
    return out;
}

} // namespace mirel
