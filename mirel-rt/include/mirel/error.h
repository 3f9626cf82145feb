// The closed set of reasons why an operation failed.
#pragma once

#include "mirel/str.h"

namespace mirel {

class String;

enum class ErrorKind : u8 {
    NotInGame,
    EntityGone,
    UnknownModel,
    WrongModelKind,
    ModelStreaming,
    ModelNotLoaded,
    UnknownWeapon,
    NoInventory,
    NotFound,
    InvalidArgument,
    Refused,
    Unsupported,
    Io,
    NoSuchExport,
    Busy,
    Failed,
    NotReady,
};

inline constexpr usize error_kind_count = 17;

// A plain value: the kind and, for five kinds, a view of a constant text naming what was
// wrong. It owns nothing and is copied freely.
class Error {
  public:
    static constexpr Error not_in_game() { return Error(ErrorKind::NotInGame); }
    static constexpr Error entity_gone() { return Error(ErrorKind::EntityGone); }
    static constexpr Error unknown_model() { return Error(ErrorKind::UnknownModel); }
    static constexpr Error wrong_model_kind() { return Error(ErrorKind::WrongModelKind); }
    static constexpr Error model_streaming() { return Error(ErrorKind::ModelStreaming); }
    static constexpr Error model_not_loaded() { return Error(ErrorKind::ModelNotLoaded); }
    static constexpr Error unknown_weapon() { return Error(ErrorKind::UnknownWeapon); }
    static constexpr Error no_inventory() { return Error(ErrorKind::NoInventory); }
    static constexpr Error not_found() { return Error(ErrorKind::NotFound); }
    static constexpr Error invalid_argument(Str what) {
        return Error(ErrorKind::InvalidArgument, what);
    }
    static constexpr Error refused(Str what) { return Error(ErrorKind::Refused, what); }
    static constexpr Error unsupported(Str what) { return Error(ErrorKind::Unsupported, what); }
    static constexpr Error io(Str what) { return Error(ErrorKind::Io, what); }
    static constexpr Error no_such_export() { return Error(ErrorKind::NoSuchExport); }
    static constexpr Error busy() { return Error(ErrorKind::Busy); }
    static constexpr Error failed(Str what) { return Error(ErrorKind::Failed, what); }
    static constexpr Error not_ready() { return Error(ErrorKind::NotReady); }

    constexpr ErrorKind kind() const { return kind_; }
    constexpr Str what() const { return what_; }
    static constexpr bool has_payload(ErrorKind kind) {
        return kind == ErrorKind::InvalidArgument || kind == ErrorKind::Refused ||
               kind == ErrorKind::Unsupported || kind == ErrorKind::Io || kind == ErrorKind::Failed;
    }
    bool operator==(const Error& other) const {
        return kind_ == other.kind_ && what_ == other.what_;
    }

    // The English text for the log and the bus.
    void append_text(String& out) const;
    String text() const;
    // The form used when an error is dumped for debugging: Refused("...").
    String diagnostic() const;

    // The English template with `{what}` still in it, the kind's name and translation key.
    static Str english_template(ErrorKind kind);
    static Str kind_name(ErrorKind kind);
    static Str translation_key(ErrorKind kind);

  private:
    constexpr explicit Error(ErrorKind kind, Str what = Str()) : kind_(kind), what_(what) {}
    ErrorKind kind_;
    Str what_;
};

} // namespace mirel
