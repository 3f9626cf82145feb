#include "config/entry.h"

#include "sys/fatal.h"
#include "sys/memory.h"

namespace mirel {

EntryText EntryText::with_room(usize capacity) {
    MIREL_CHECK(capacity < (~usize{0} / 2), "allocation too large");
    EntryText text;
    text.block_ = static_cast<Block*>(sys::allocate(sizeof(Block) + capacity));
    ::new (text.block_) Block{1, capacity, 0};
    return text;
}

EntryText& EntryText::operator=(EntryText&& other) noexcept {
    if (this != &other) {
        drop();
        block_ = other.block_;
        other.block_ = nullptr;
    }
    return *this;
}

void EntryText::release() {
    sys::release(block_);
}

ConfigEntry::ConfigEntry(Str key, Str value)
    : text_(EntryText::with_room(key.size() + value.size())) {
    MIREL_CHECK(key.size() <= ~u32{0} && value.size() <= ~u32{0}, "config entry too long");
    char* at = text_.free_space();
    sys::copy_bytes(at, key.data(), key.size());
    sys::copy_bytes(at + key.size(), value.data(), value.size());
    (void)text_.take(key.size() + value.size());
    start_ = at;
    key_size_ = u32(key.size());
    value_size_ = u32(value.size());
}

} // namespace mirel
