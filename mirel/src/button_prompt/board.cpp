/*
 * Keeps a fixed array of prompt records in memory that several owners may share, and lets each
 * owner post, renew and free its own entries. Every board operation takes the lock if there is
 * one, then checks the magic through `usable` before it touches a record. A record is found again
 * by its owner and content, not by an index, so callers hold no slot numbers. An owner of 0 marks
 * a free record, and expiry is judged only against the time a caller passes in.
 */
#include "button_prompt/board.h"

#include "bus/text_field.h"
#include "sys/link.h"

namespace mirel::button_prompt {
namespace {

constexpr usize text_at = 0;
constexpr usize key_label_at = 48;
constexpr usize key_label_width = 24;
static_assert(key_label_at + key_label_width == sizeof(bus::PromptRecord::data));

// The bus lock when the board has one; nothing for a private board.
class MaybeLocked {
  public:
    explicit MaybeLocked(u64* lock) : lock_(lock) {
        if (lock_) link::lock(lock_);
    }
    ~MaybeLocked() {
        if (lock_) link::unlock(lock_);
    }
    // A copy would unlock the same lock a second time when it is destroyed.
    MaybeLocked(const MaybeLocked&) = delete;
    MaybeLocked& operator=(const MaybeLocked&) = delete;

  private:
    u64* lock_;
};

// The whole width may be used: a reader stops at the first zero or the field's end.
void write_text(u8* field, usize width, Str text) {
    // The zeros left behind a shorter text are what ends it for the reader; a text of the full
    // width has none.
    __builtin_memset(field, 0, width);
    Str cut = bus::cut_at_character(text, width);
    if (!cut.empty()) __builtin_memcpy(field, cut.data(), cut.size());
}

// Expiry is left out, so a renewal finds its record; a changed order or text counts as another
// prompt.
bool same_content(const bus::PromptRecord& record, const RecordContent& content) {
    return record.kind == content.button && record_order(record) == content.order &&
           record_text(record) == content.text && record_key_label(record) == content.key_label;
}

} // namespace

u8 record_button(const bus::PromptRecord& record) {
    return record.kind;
}

u8 record_order(const bus::PromptRecord& record) {
    return record.reserved_03[0];
}

Str record_text(const bus::PromptRecord& record) {
    return bus::read_field(reinterpret_cast<const char*>(record.data + text_at), key_label_at);
}

Str record_key_label(const bus::PromptRecord& record) {
    return bus::read_field(reinterpret_cast<const char*>(record.data + key_label_at),
                           key_label_width);
}

bool Board::usable() {
    // Needs the lock held, or two users could both see 0 and one clear records the other had just
    // posted.
    if (memory_->magic == 0) {
        __builtin_memset(memory_->records, 0, sizeof(memory_->records));
        memory_->magic = bus::prompt_magic;
    }
    return memory_->magic == bus::prompt_magic;
}

bool Board::copy(bus::PromptRecord (&out)[bus::prompt_count]) {
    MaybeLocked lock(lock_);
    if (!usable()) return false;
    __builtin_memcpy(out, memory_->records, sizeof(out));
    return true;
}

Status Board::post(u16 owner, const RecordContent& content, u64 expiry, u64 now) {
    MaybeLocked lock(lock_);
    if (!usable()) return Error::unsupported(foreign_board_text);
    bus::PromptRecord* chosen = nullptr;
    for (bus::PromptRecord& record : memory_->records) {
        if (record.owner == owner && same_content(record, content)) {
            chosen = &record;
            break;
        }
    }
    // A record no longer live shows nothing for anyone: its owner's own list has let it go
    // at the same tick time, so it is as good as free.
    for (usize i = 0; i < bus::prompt_count && !chosen; ++i)
        if (memory_->records[i].owner == 0) chosen = &memory_->records[i];
    // Expired records go last, after the owner's own match and free ones. With `now` at 1000, one
    // whose `until` is 1000 can be taken, one at 1001 cannot.
    for (usize i = 0; i < bus::prompt_count && !chosen; ++i)
        if (!live(memory_->records[i], now)) chosen = &memory_->records[i];
    if (!chosen) return Error::refused(board_full_text);
    bus::PromptRecord& record = *chosen;
    __builtin_memset(&record, 0, sizeof(record));
    record.kind = content.button;
    record.reserved_03[0] = content.order;
    record.until = expiry;
    write_text(record.data + text_at, key_label_at, content.text);
    write_text(record.data + key_label_at, key_label_width, content.key_label);
    // Set last, so the record counts as free until its other fields are filled.
    record.owner = owner;
    return {};
}

void Board::withdraw(u16 owner, const RecordContent& content) {
    MaybeLocked lock(lock_);
    if (!usable()) return;
    // Clearing the owner is enough, because `post` wipes a record before reusing it.
    for (bus::PromptRecord& record : memory_->records)
        if (record.owner == owner && same_content(record, content)) record.owner = 0;
}

void Board::free_all(u16 owner) {
    MaybeLocked lock(lock_);
    if (!usable()) return;
    for (bus::PromptRecord& record : memory_->records)
        if (record.owner == owner) record.owner = 0;
}

} // namespace mirel::button_prompt
